/*
 * Checks small value types and a container: version numbers, the system version read from texts,
 * MIME types, MAC addresses and a bucket that groups items under names. Parsing is tested with
 * tables of input and expected text, and refused input by the exact error message. Two tests also
 * ask the running machine and check only what holds on differing hosts. The bucket tests use
 * version objects as items and follow their reference counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "vesk/Exception.h"
#include "vesk/Version.h"

using vesk::String;

TEST(Version, PrintsItsFourNumbers) {
    EXPECT_EQ(vesk::create<vesk::CVersion>(1, 2, 3, 4)->toString().toStdString(), "1.2.3.4");
    // The lowest 32-bit value is written as a subtraction because 2147483648 alone does not fit an
    // int.
    EXPECT_EQ(vesk::create<vesk::CVersion>(-1, 0, 2147483647, -2147483647 - 1)->toString().toStdString(),
              "-1.0.2147483647.-2147483648");
    // The third numbers decide, 3 against 10, and the larger fourth number on the left does not
    // matter. Comparing as text would put "10" before "3" and turn the result round.
    EXPECT_LT(vesk::CVersion(1, 2, 3, 4).compare(vesk::CVersion(1, 2, 10, 0)), 0);
    EXPECT_EQ(vesk::CVersion(1, 2, 3, 4).compare(vesk::CVersion(1, 2, 3, 4)), 0);
}

TEST(OSVersionInfo, ReadsKernelReleaseAndDistributionName) {
    struct Case {
        const char* kernel;
        const char* osRelease;
        const char* version;
        const char* servicePack;
    };
    const Case cases[] = {
        {"6.1.0-13-amd64", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "6.1.0.13",
         "Debian GNU/Linux 12 (bookworm)"},
        {"5.15.133.1-microsoft-standard-WSL2", "PRETTY_NAME='Ubuntu 22.04'", "5.15.133.0", "Ubuntu 22.04"},
        {"6.8.0", "", "6.8.0.0", ""},
        {"4.19-rc1", "ID=x\n", "4.19.0.0", ""},
        {"", "PRETTY_NAME=plain", "0.0.0.0", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel);
        auto info = vesk::COSVersionInfo::fromTexts(c.kernel, c.osRelease);
        EXPECT_EQ(info->toString().toStdString(), c.version);
        EXPECT_EQ(info->getServicePack().toStdString(), c.servicePack);
    }
    // The running system has a kernel version of its own.
    EXPECT_GT(vesk::COSVersionInfo::fromRunningSystem()->getMajor(), 0);
}

TEST(MimeType, PrintsTypeSlashSubtype) {
    vesk::CMimeType png(String("image"), String("png"));
    EXPECT_EQ(png.toString().toStdString(), "image/png");
    EXPECT_FALSE(png.isEmpty());
    vesk::CMimeType copy(png);
    EXPECT_EQ(copy.getSubtype().toStdString(), "png");
    // An empty type still prints its slash, so callers must use isEmpty and not test the text for
    // emptiness.
    vesk::CMimeType none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.toString().toStdString(), "/");
}

TEST(MacAddress, ParsesTheThreeFormsToOneAddress) {
    const char* forms[] = {"00-1A-2B-3C-4D-5E", "00:1a:2b:3c:4d:5e", "001A2b3C4d5E"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        // The braces matter: with round brackets this line would declare a function taking a
        // String named form.
        vesk::CMacAddress address{String(form)};
        EXPECT_EQ(address.toString().toStdString(), "00-1A-2B-3C-4D-5E");
    }
    const uint8_t raw[6] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01};
    EXPECT_EQ(vesk::CMacAddress(raw).toString().toStdString(), "DE-AD-BE-EF-00-01");
}

TEST(MacAddress, RefusesMalformedTexts) {
    const char* bad[] = {
        "00-1A-2B-3C-4D-5",    // 16 characters
        "00.1A.2B.3C.4D.5E",   // no known separator
        "00-1A2-B3C-4D-5E-F",  // groups of three and one
        "00-1A-2B-3C-4D-5G",   // no hex digit
        "001A2B3C4D5Z",        "", "00-1A-2B:3C-4D-5E",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            vesk::CMacAddress address{String(text)};
            // Reached only when the constructor accepted the text, so the failure shows what it
            // was taken for.
            ADD_FAILURE() << "parsed as " << address.toString().toStdString();
        } catch (const vesk::CException& e) {
            // The message quotes the refused text unchanged; for the empty text the quotes stand
            // side by side.
            EXPECT_EQ(e.getText().toStdString(), std::string("Could not parse mac address '") + text + "'");
        }
    }
}

TEST(MacAddress, SystemAddressesAreRealAddresses) {
    // A machine that reports no addresses passes, since the loop then has nothing to check.
    for (const auto& address : vesk::CMacAddress::getSystemAddresses()) {
        std::string text = address->toString().toStdString();
        // Six pairs of digits and five separators make 17 characters.
        EXPECT_EQ(text.size(), 17u);
        EXPECT_NE(text, "00-00-00-00-00-00");
    }
}

namespace {
// Makes a separate object from a letter; "a" becomes a version built from its character code, 97.
vesk::P<vesk::CVersion> item(const char* text) { return vesk::create<vesk::CVersion>(int32_t(text[0])); }

// Counts by running the enumerator to its end, so each count needs a fresh one. The pointer is
// borrowed: a temporary passed by the caller lives until the call's full expression ends.
int enumerated(vesk::IConstEnum* e) {
    int n = 0;
    while (e->hasMore()) {
        e->nextConst();
        ++n;
    }
    return n;
}
}  // namespace

TEST(PartitionedBucket, PartitionsAreMadeOnDemandAndNamedWithoutCase) {
    auto bucket = vesk::create<vesk::CPartitionedBucket>();
    auto a = item("a"), b = item("b"), c = item("c"), d = item("d"), e = item("e");
    bucket->add(String("Audio"), a.get());
    bucket->add(String(u"AUDIO"), b.get());
    bucket->add(String("video"), c.get());
    bucket->add(String("Video"), d.get());
    bucket->add(String("video"), e.get());
    EXPECT_EQ(bucket->getNames().size(), 2u);
    EXPECT_EQ(bucket->getCount(String("audio")), 2);
    // The null name asks across the partitions: two items under audio and three under video.
    EXPECT_EQ(bucket->getCount(String()), 5);
    EXPECT_TRUE(bucket->isEmpty(String("never named")));
    EXPECT_FALSE(bucket->isEmpty(String()));
    EXPECT_TRUE(bucket->contains(String("VIDEO"), e.get()));
    EXPECT_FALSE(bucket->contains(String("audio"), e.get()));
    EXPECT_TRUE(bucket->contains(String(), e.get()));
    EXPECT_EQ(enumerated(bucket->getEnum(String()).get()), 5);
    EXPECT_EQ(enumerated(bucket->getConstEnum(String("Audio")).get()), 2);
    // An unknown name gives an enumerator without items rather than null, so it can be walked
    // unchecked.
    EXPECT_EQ(enumerated(bucket->getEnum(String("none")).get()), 0);
    EXPECT_EQ(enumerated(bucket->getConstEnum(String("none")).get()), 0);
}

TEST(PartitionedBucket, RemovingItemsAndPartitions) {
    auto bucket = vesk::create<vesk::CPartitionedBucket>();
    auto a = item("a"), b = item("b");
    bucket->add(String("one"), a.get());
    bucket->add(String("two"), a.get());
    bucket->add(String("two"), b.get());
    EXPECT_FALSE(bucket->remove(String("three"), a.get()));
    // The null name removes from every partition.
    EXPECT_TRUE(bucket->remove(String(), a.get()));
    // The object a was in both partitions, so one call took the total from three to one. Only b in
    // "two" is left.
    EXPECT_EQ(bucket->getCount(String()), 1);
    EXPECT_FALSE(bucket->remove(String(), a.get()));

    EXPECT_FALSE(bucket->removePartition(String("never named")));
    // Partition "one" is empty by now but still listed; emptying a partition does not remove its
    // name.
    EXPECT_EQ(bucket->getNames().size(), 2u);
    EXPECT_TRUE(bucket->removePartition(String("TWO")));
    EXPECT_EQ(bucket->getNames().size(), 1u);
    bucket->removePartition(String());
    EXPECT_TRUE(bucket->getNames().empty());
    EXPECT_TRUE(bucket->isEmpty(String()));
    // The name can be used again after removal. The count of two checked below is the local b plus
    // this entry, so it also shows that the removed partition gave its reference back.
    bucket->add(String("two"), b.get());
    EXPECT_EQ(bucket->getCount(String("two")), 1);
    // Items given to a bucket are kept alive by it, and let go with their partition.
    EXPECT_EQ(b->getRefCount(), 2);
    bucket->clear(String("two"));
    EXPECT_EQ(b->getRefCount(), 1);
}
