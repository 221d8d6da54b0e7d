// Still pictures: decoded at a reduced scale, turned upright, premultiplied BGRA, cached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmere::core {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // premultiplied B, G, R, A; rows of width * 4 bytes
    bool opaque = false;          // every alpha is 255
};

// A file: URI or a plain path to the path; empty when it is neither.
std::string pathFromUri(const std::string& uri);
// Whether path, links followed, names a regular file: anything else (a FIFO, a device) may block its
// reader's open for ever and is no media.
bool isRegularFile(const std::string& path);

// The picture of path, decoded so that its height stays at least minHeight where the file allows,
// with its EXIF orientation (3, 6, 8) applied. Raises std::runtime_error when it cannot be read.
std::shared_ptr<const Picture> loadPicture(const std::string& path, int minHeight);
// Starts decoding into the cache on a worker, unless the picture is there or on its way.
void prefetchPicture(const std::string& path, int minHeight);
// The same without the cache.
Picture decodePicture(const std::string& path, int minHeight);

// A picture of JPEG, PNG or JNG bytes, premultiplied. Raises std::runtime_error.
Picture decodePictureBytes(const uint8_t* data, size_t size);

// Counter-clockwise quarter turns, then a crop in fractions of the turned picture.
std::shared_ptr<const Picture> turnAndCrop(const std::shared_ptr<const Picture>& picture, int quarterTurns,
                                           double cropX, double cropY, double cropWidth, double cropHeight);

}  // namespace quillmere::core
