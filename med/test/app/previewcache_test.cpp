// The thumbnail cache: keys that agree to two decimals, replacement, the size bound and two threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "med/services/BitmapPreviewCache.h"
#include "med_test_support.h"

namespace {

// Each test builds its own cache and drives it through storePreview and findPreview with small
// one-colour images. The width and the red value of a picture tell which store it came from, so a
// stale, shared or mixed-up picture shows as a wrong number.
std::filesystem::path g_root;
using med::CBitmapPreviewCache;

wxImage filled(int width, unsigned char red) {
    wxImage image(width, 2);
    image.SetRGB(wxRect(0, 0, width, 2), red, 0, 0);
    return image;
}

TEST(BitmapPreviewCache, KeysAgreeToTwoDecimals) {
    auto cache = vesk::create<CBitmapPreviewCache>();
    const wxFileName f("/photos/beach.jpg");
    EXPECT_FALSE(cache->findPreview(f, 90, 1.7777));
    const wxDateTime date(1, wxDateTime::Mar, 2020, 10, 30);
    cache->storePreview(f, 90, 1.7777, filled(4, 200), date);
    // 90.004 gives 9000 and 1.7771 gives 177, the same as 90 and 1.7777 in the store above, so the
    // lookup hits.
    EXPECT_EQ(CBitmapPreviewCache::keyOf(f, 90.004, 1.7771), "/photos/beach.jpg-9000-177");
    auto found = cache->findPreview(f, 90.004, 1.7771);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->picture.GetWidth(), 4);
    EXPECT_EQ(found->picture.GetRed(0, 0), 200);
    EXPECT_EQ(found->date, date);
    // One step in the second decimal is another key: 9001 instead of 9000 here, 178 instead of 177
    // below.
    EXPECT_FALSE(cache->findPreview(f, 90.01, 1.7777));
    EXPECT_FALSE(cache->findPreview(f, 90, 1.78));
    EXPECT_FALSE(cache->findPreview(wxFileName("/photos/dunes.jpg"), 90, 1.7777));
    // Truncated towards zero, also below zero.
    EXPECT_EQ(CBitmapPreviewCache::keyOf(f, -0.009, -1.239), "/photos/beach.jpg-0--123");

    // A second store under the key replaces the picture; what a caller holds stays its own.
    cache->storePreview(f, 90, 1.7777, filled(6, 10), date);
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_EQ(cache->findPreview(f, 90, 1.7777)->picture.GetWidth(), 6);
    EXPECT_EQ(found->picture.GetRed(0, 0), 200);
    // found still holds the first store's picture; writing into it must leave the 10 of the second
    // store alone.
    found->picture.SetRGB(0, 0, 1, 1, 1);
    EXPECT_EQ(cache->findPreview(f, 90, 1.7777)->picture.GetRed(0, 0), 10);
}

TEST(BitmapPreviewCache, StopsGrowingAfterTenThousandAndOne) {
    auto cache = vesk::create<CBitmapPreviewCache>();
    const wxImage picture = filled(1, 1);
    // The bound is inclusive, so 0 to 10000 makes 10001 stores.
    for (int i = 0; i <= 10000; ++i) cache->storePreview(wxFileName(wxString::Format("/p/%d.jpg", i)), 0, 1, picture, {});
    EXPECT_EQ(cache->size(), 10001u);
    // At the bound a new key is dropped and no older entry makes room for it.
    cache->storePreview(wxFileName("/p/new.jpg"), 0, 1, picture, {});
    EXPECT_EQ(cache->size(), 10001u);
    EXPECT_FALSE(cache->findPreview(wxFileName("/p/new.jpg"), 0, 1));
    EXPECT_TRUE(cache->findPreview(wxFileName("/p/10000.jpg"), 0, 1));
}

// Two workers store and read the same keys at once (run under ThreadSanitizer by hand).
TEST(BitmapPreviewCache, TwoThreadsStoreAndFindTheSameKeys) {
    auto cache = vesk::create<CBitmapPreviewCache>();
    auto work = [&](unsigned char shade) {
        for (int round = 0; round < 300; ++round) {
            const wxFileName file(wxString::Format("/p/%d.jpg", round % 7));
            cache->storePreview(file, 0, 1.5, filled(3, shade), {});
            if (auto found = cache->findPreview(file, 0, 1.5)) {
                const unsigned char red = found->picture.GetRed(0, 0);
                // Either thread may have stored last, so both shades are right.
                EXPECT_TRUE(red == 50 || red == 150);
                // If the cache shared its pixels with callers, this 0 would turn up in a later
                // lookup and fail the check above.
                found->picture.SetRGB(0, 0, 0, 0, 0);
            }
        }
    };
    std::thread first(work, 50), second(work, 150);
    first.join();
    second.join();
    // round % 7 yields the names 0 to 6, the same for both threads.
    EXPECT_EQ(cache->size(), 7u);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_previewcache_test", g_root); }
