package org.frameloom.menu;

import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.util.zip.DataFormatException;
import java.util.zip.Inflater;

/**
 * Reads a PNG file into ARGB pixels. The player's own image fetchers are shared by every
 * application and now and then refuse a picture; the menu's buttons are read here instead.
 * Non-interlaced images of every colour type and bit depth; anything else gives null.
 */
final class PngReader {

    /** Larger pictures than this are not a menu's. */
    static final int MAX_SIDE = 4096;

    int width, height;
    int[] argb;

    private PngReader() {
    }

    /** The picture, or null when the stream is no PNG this reader takes. */
    static PngReader read(InputStream stream) throws IOException {
        DataInputStream in = new DataInputStream(stream);
        byte[] signature = new byte[8];
        in.readFully(signature);
        final byte[] png = {(byte) 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        for (int i = 0; i < 8; ++i)
            if (signature[i] != png[i]) return null;
        int width = 0, height = 0, depth = 0, colour = -1, interlace = 0;
        byte[] palette = null, transparency = null;
        ByteArrayOutputStream data = new ByteArrayOutputStream();
        for (;;) {
            int length;
            try {
                length = in.readInt();
            } catch (EOFException e) {
                break;
            }
            byte[] type = new byte[4];
            in.readFully(type);
            if (length < 0 || length > (64 << 20)) return null;
            byte[] body = new byte[length];
            in.readFully(body);
            in.readInt();  // CRC: a damaged picture fails in the inflater or by its size
            String name = new String(type, "ISO-8859-1");
            if (name.equals("IHDR")) {
                if (length < 13) return null;
                width = int32(body, 0);
                height = int32(body, 4);
                depth = body[8] & 0xff;
                colour = body[9] & 0xff;
                interlace = body[12] & 0xff;
            } else if (name.equals("PLTE")) {
                palette = body;
            } else if (name.equals("tRNS")) {
                transparency = body;
            } else if (name.equals("IDAT")) {
                data.write(body, 0, body.length);
            } else if (name.equals("IEND")) {
                break;
            }
        }
        if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || interlace != 0) return null;
        int channels;
        switch (colour) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 3: channels = 1; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return null;
        }
        boolean depthOk = depth == 8 || (depth == 16 && colour != 3)
                || ((depth == 1 || depth == 2 || depth == 4) && (colour == 0 || colour == 3));
        if (!depthOk || (colour == 3 && palette == null)) return null;

        final int bitsPerPixel = channels * depth;
        final int stride = (width * bitsPerPixel + 7) / 8;
        final int step = Math.max(1, bitsPerPixel / 8);  // the filters' byte distance
        byte[] raw = new byte[(stride + 1) * height];
        Inflater inflater = new Inflater();
        try {
            inflater.setInput(data.toByteArray());
            int done = 0;
            while (done < raw.length) {
                int n = inflater.inflate(raw, done, raw.length - done);
                if (n == 0) return null;  // the data ended short
                done += n;
            }
        } catch (DataFormatException e) {
            return null;
        } finally {
            inflater.end();
        }

        byte[] previous = new byte[stride], line = new byte[stride];
        int[] pixels = new int[width * height];
        for (int y = 0; y < height; ++y) {
            int at = y * (stride + 1);
            int filter = raw[at] & 0xff;
            System.arraycopy(raw, at + 1, line, 0, stride);
            if (!unfilter(filter, line, previous, step)) return null;
            for (int x = 0; x < width; ++x) pixels[y * width + x] = pixel(line, x, depth, colour, palette, transparency);
            byte[] swap = previous;
            previous = line;
            line = swap;
        }
        PngReader picture = new PngReader();
        picture.width = width;
        picture.height = height;
        picture.argb = pixels;
        return picture;
    }

    private static int int32(byte[] b, int at) {
        return ((b[at] & 0xff) << 24) | ((b[at + 1] & 0xff) << 16) | ((b[at + 2] & 0xff) << 8) | (b[at + 3] & 0xff);
    }

    private static boolean unfilter(int filter, byte[] line, byte[] previous, int step) {
        switch (filter) {
        case 0:
            return true;
        case 1:
            for (int i = step; i < line.length; ++i) line[i] += line[i - step];
            return true;
        case 2:
            for (int i = 0; i < line.length; ++i) line[i] += previous[i];
            return true;
        case 3:
            for (int i = 0; i < line.length; ++i) {
                int left = i >= step ? line[i - step] & 0xff : 0;
                line[i] += (byte) ((left + (previous[i] & 0xff)) >> 1);
            }
            return true;
        case 4:
            for (int i = 0; i < line.length; ++i) {
                int a = i >= step ? line[i - step] & 0xff : 0;
                int b = previous[i] & 0xff;
                int c = i >= step ? previous[i - step] & 0xff : 0;
                int p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                line[i] += (byte) (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
            }
            return true;
        default:
            return false;
        }
    }

    // The sample of channel c of pixel x, reduced to 8 bits.
    private static int sample(byte[] line, int x, int channels, int c, int depth) {
        if (depth == 8) return line[x * channels + c] & 0xff;
        if (depth == 16) return line[(x * channels + c) * 2] & 0xff;
        int bit = x * depth;
        int value = ((line[bit >> 3] & 0xff) >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        return value * 255 / ((1 << depth) - 1);
    }

    // The raw value of a low-depth or 16-bit sample, as the transparency chunk names it.
    private static int rawSample(byte[] line, int x, int channels, int c, int depth) {
        if (depth == 8) return line[x * channels + c] & 0xff;
        if (depth == 16) return ((line[(x * channels + c) * 2] & 0xff) << 8) | (line[(x * channels + c) * 2 + 1] & 0xff);
        int bit = x * depth;
        return ((line[bit >> 3] & 0xff) >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
    }

    private static int pixel(byte[] line, int x, int depth, int colour, byte[] palette, byte[] transparency) {
        int r, g, b, a = 255;
        switch (colour) {
        case 0: {
            r = g = b = sample(line, x, 1, 0, depth);
            if (transparency != null && transparency.length >= 2
                    && rawSample(line, x, 1, 0, depth) == (((transparency[0] & 0xff) << 8) | (transparency[1] & 0xff)))
                a = 0;
            break;
        }
        case 2: {
            r = sample(line, x, 3, 0, depth);
            g = sample(line, x, 3, 1, depth);
            b = sample(line, x, 3, 2, depth);
            if (transparency != null && transparency.length >= 6) {
                boolean same = true;
                for (int c = 0; c < 3; ++c)
                    same &= rawSample(line, x, 3, c, depth)
                            == (((transparency[2 * c] & 0xff) << 8) | (transparency[2 * c + 1] & 0xff));
                if (same) a = 0;
            }
            break;
        }
        case 3: {
            int index = rawSample(line, x, 1, 0, depth);
            if (index * 3 + 2 >= palette.length) {
                r = g = b = 0;
            } else {
                r = palette[index * 3] & 0xff;
                g = palette[index * 3 + 1] & 0xff;
                b = palette[index * 3 + 2] & 0xff;
            }
            if (transparency != null && index < transparency.length) a = transparency[index] & 0xff;
            break;
        }
        case 4:
            r = g = b = sample(line, x, 2, 0, depth);
            a = sample(line, x, 2, 1, depth);
            break;
        default:
            r = sample(line, x, 4, 0, depth);
            g = sample(line, x, 4, 1, depth);
            b = sample(line, x, 4, 2, depth);
            a = sample(line, x, 4, 3, depth);
            break;
        }
        return (a << 24) | (r << 16) | (g << 8) | b;
    }
}
