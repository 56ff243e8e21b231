// The store's model: the index parser, the download tool's log, the check of
// an archive's entries, the digest, the URLs, the folder moves.
#include "deskui/network/model/file_tree.h"
#include "deskui/network/model/sha256.h"
#include "deskui/network/model/store_index.h"
#include "deskui/network/model/store_service.h"
#include "deskui/network/model/wget_log.h"
#include "deskui/network/model/zip_check.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Lists n categories c0, c1, … under a stated count that need not match: categoriesJson(3, 2)
// lists three and claims two. The parser has to cope with both directions of that mismatch.
std::string categoriesJson(int n, int count)
{
    std::string list;
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + std::string("{\"package\":\"c") + std::to_string(i) + "\",\"label\":\"L" +
                std::to_string(i) + "\"}";
    return "{\"count\":" + std::to_string(count) + ",\"package\":\"srv\",\"list\":[" + list + "]}";
}

// The same split between entries listed and count claimed, for one category. Entry i has size 1000
// + i, so the first one can be recognised by its 1000.
std::string packagesJson(int n, int count)
{
    std::string list;
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + std::string("{\"package\":\"p") + std::to_string(i) + "\",\"size\":" +
                std::to_string(1000 + i) + "}";
    return "{\"package\":\"games\",\"label\":\"Games again\",\"count\":" + std::to_string(count) + ",\"list\":[" +
           list + "]}";
}

void writeFile(const std::string &path, const std::string &text)
{
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // when the next line reads it. The folder must exist already; an existing file is overwritten.
    std::ofstream(path, std::ios::binary) << text;
}

// One entry of a test archive: its name in the central directory and Unix
// mode, and what its local header and extra fields say.
struct TestEntry {
    // Not explicit, so a braced {"app/fifo", fifo} in a table becomes an entry; without a mode it
    // is a regular file, 0644.
    TestEntry(std::string entryName, unsigned entryMode = 0100644) : name(std::move(entryName)), mode(entryMode) {}
    std::string name;
    unsigned mode;
    std::string localName;     // "" for the central directory's name
    std::string centralExtra;  // raw extra field bytes
    std::string localExtra;
    // A claim without data behind it: zipOf stores no content and leaves the local header's sizes
    // at zero.
    uint32_t declaredSize = 0; // the central directory's uncompressed size
};

// ZIP fields are little-endian, so 0x7075 becomes the bytes 0x75 0x70.
std::string le16(unsigned x)
{
    return std::string{char(x & 0xff), char((x >> 8) & 0xff)};
}

// A Unicode path extra field (0x7075) naming name.
std::string unicodePathField(const std::string &name)
{
    // One version byte, four bytes where the checksum of the header's name belongs (left zero
    // here), then the name. An 18-character name therefore gives a body of 23 bytes, which is the
    // length written in front of it.
    std::string body = std::string(1, '\1') + std::string(4, '\0') + name;
    return le16(0x7075) + le16(static_cast<unsigned>(body.size())) + body;
}

// A stored (uncompressed, empty) archive with the given entries; prefix goes
// in front of it without the offsets knowing.
std::vector<uint8_t> zipOf(const std::vector<TestEntry> &entries, const std::string &prefix = "")
{
    // One pass fills both: local headers go straight to out, while their directory records collect
    // in central and are appended after the loop, as the format wants the directory behind the
    // entries.
    std::vector<uint8_t> out(prefix.begin(), prefix.end()), central;
    auto put16 = [](std::vector<uint8_t> &v, unsigned x) { v.push_back(x & 0xff), v.push_back((x >> 8) & 0xff); };
    auto put32 = [&](std::vector<uint8_t> &v, uint32_t x) { put16(v, x & 0xffff), put16(v, x >> 16); };
    auto putText = [](std::vector<uint8_t> &v, const std::string &text) { v.insert(v.end(), text.begin(), text.end()); };
    for (const TestEntry &e : entries) {
        const std::string &localName = e.localName.empty() ? e.name : e.localName;
        // Counted from behind the prefix. With a 64-byte prefix the first entry still claims
        // offset 0 although it lies at 64.
        uint32_t offset = static_cast<uint32_t>(out.size() - prefix.size());
        // The local header is 30 fixed bytes: signature, version, flags, method 0 (stored), time
        // and date, checksum, two sizes and two lengths. Widths and order are the format's, so a
        // field left out would shift all that follow.
        put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, 0), put32(out, 0), put32(out, 0);
        put32(out, 0), put32(out, 0), put16(out, localName.size()), put16(out, e.localExtra.size());
        putText(out, localName);
        putText(out, e.localExtra);
        // The directory record is 46 fixed bytes. The 3 in the high byte of 0x031e says the entry
        // was made on Unix, which is what gives the mode below its meaning.
        put32(central, 0x02014b50), put16(central, 0x031e), put16(central, 20), put16(central, 0);
        put16(central, 0), put32(central, 0), put32(central, 0), put32(central, 0), put32(central, e.declaredSize);
        put16(central, e.name.size()), put16(central, e.centralExtra.size()), put16(central, 0), put16(central, 0);
        // Unix keeps the file type and permissions in the upper 16 bits of the external
        // attributes; the link mode 0120777 becomes 0xA1FF0000.
        put16(central, 0), put32(central, e.mode << 16), put32(central, offset);
        putText(central, e.name);
        putText(central, e.centralExtra);
    }
    uint32_t cdOffset = static_cast<uint32_t>(out.size() - prefix.size());
    out.insert(out.end(), central.begin(), central.end());
    // The end record is 22 bytes when its comment is empty, as here. The tests below rely on that:
    // they cut 22 bytes to remove it and patch its fields by their distance from the end.
    put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, entries.size()), put16(out, entries.size());
    put32(out, static_cast<uint32_t>(central.size())), put32(out, cdOffset), put16(out, 0);
    return out;
}

// Gives each test an empty folder of its own and removes it with all its content afterwards, so
// tests using it share no files under dir.
class TempFolder : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        // A writable array, not a pointer to the literal: mkdtemp replaces the X's in place with
        // the name it made.
        char name[] = "/tmp/store-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { removeTree(dir); }
};
} // namespace

// The count kept is the smallest of entries listed, count claimed and the limit, 16 categories or
// 256 packages: 20 and 20 give 16, 3 and 2 give 2, 2 and 5 give 2.
TEST(StoreIndex, CountsAreBoundedByWhatWasFilled)
{
    auto server = std::make_unique<DB_STORE_SERVER>();
    const struct {
        int listed, count, expected;
    } indexCases[] = {{20, 20, 16}, {3, 2, 2}, {2, 5, 2}, {0, 3, 0}};
    // One server object is reused without clearing, so each parse must set the count anew; the
    // last case has to bring it from 2 down to 0.
    for (const auto &c : indexCases) {
        std::string text = categoriesJson(c.listed, c.count);
        ASSERT_TRUE(parseStoreIndexText(text.data(), text.size(), server.get()));
        EXPECT_EQ(server->categoryCount, c.expected) << c.listed << " listed, count " << c.count;
    }
    const struct {
        int listed, count, expected;
    } categoryCases[] = {{300, 300, 256}, {4, 3, 3}, {1, 9, 1}};
    for (const auto &c : categoryCases) {
        DB_STORE_CATEGORY &category = server->categories[0];
        // Cleared for each case, otherwise the label and first size of the case before would
        // satisfy the checks below even if this parse had filled in nothing.
        memset(&category, 0, sizeof(category));
        std::string text = packagesJson(c.listed, c.count);
        ASSERT_TRUE(parseStoreCategoryText(text.data(), text.size(), &category));
        EXPECT_EQ(category.itemCount, c.expected);
        EXPECT_STREQ(category.label, "Games again");
        EXPECT_EQ(category.items[0].size, 1000u);
    }
}

// Three packages carry one kind of bad value each or more: an overlong label with a negative size,
// a huge size with a digest one digit short, and a digest of full length with a letter that is not
// hexadecimal.
TEST(StoreIndex, TextIsCutToItsWidthAndDigestsMustBeWhole)
{
    const std::string digest(64, 'A');
    const std::string text = "{\"count\":3,\"list\":[{\"package\":\"p\",\"label\":\"" + std::string(300, 'x') +
                             "\",\"size\":-4,\"sha256\":\"" + digest + "\"},{\"package\":\"q\",\"size\":5e12,"
                             "\"sha256\":\"" + std::string(63, 'a') + "\"},{\"package\":\"r\",\"sha256\":\"" +
                             std::string(63, 'a') + "g\"}]}";
    DB_STORE_CATEGORY category{};
    ASSERT_TRUE(parseStoreCategoryText(text.data(), text.size(), &category));
    ASSERT_EQ(category.itemCount, 3);
    // 300 characters are cut to 127, leaving a byte for the terminator in a field of 128.
    EXPECT_EQ(strlen(category.items[0].label), 127u);
    // Sizes are clamped to 32 bits instead of wrapping: -4 becomes 0, and 5e12 below becomes
    // 0xffffffff.
    EXPECT_EQ(category.items[0].size, 0u);
    // The digest was given in capitals and is kept in lower case, the form Sha256::hexDigest()
    // returns, so the two compare as plain text.
    EXPECT_EQ(std::string(category.items[0].sha256), std::string(64, 'a'));
    EXPECT_EQ(category.items[1].size, 0xffffffffu);
    // A digest that is not exactly 64 hexadecimal digits is dropped whole and the package stays in
    // the list without one.
    EXPECT_STREQ(category.items[1].sha256, "");
    EXPECT_STREQ(category.items[2].sha256, "");
    auto server = std::make_unique<DB_STORE_SERVER>();
    // Both texts must fail: the first is valid JSON but not an object, the second breaks off after
    // the colon. The count stays at the zero it was created with.
    EXPECT_FALSE(parseStoreIndexText("[1,2]", 5, server.get()));
    EXPECT_FALSE(parseStoreIndexText("{\"count\":", 9, server.get()));
    EXPECT_EQ(server->categoryCount, 0);
}

TEST_F(TempFolder, AFolderIndexReadsEachCategoryFileAndSkipsUnsafeNames)
{
    writeFile(dir + "/index.json", "{\"count\":3,\"label\":\"Store\",\"list\":[{\"package\":\"games\"},"
                                   "{\"package\":\"../escape\"},{\"package\":\"empty\"}]}");
    writeFile(dir + "/games.json", packagesJson(2, 2));
    // This file really exists where "../escape" would lead. Without it the category would be empty
    // merely because the file was missing, and the test would prove nothing about the name.
    writeFile(dir + "/../escape.json", packagesJson(2, 2));
    auto server = storeParseFolder(dir);
    // A category whose file is refused or missing still counts as listed; it just has no packages.
    ASSERT_EQ(server->categoryCount, 3);
    EXPECT_STREQ(server->label, "Store");
    EXPECT_EQ(server->categories[0].itemCount, 2);
    EXPECT_EQ(server->categories[1].itemCount, 0) << "a name with a slash names no file";
    EXPECT_EQ(server->categories[2].itemCount, 0) << "a missing category file leaves it empty";
    // It lies beside the test's folder, out of reach of TearDown, so it is removed by hand.
    unlink((dir + "/../escape.json").c_str());
    // A missing folder still yields an object, with no categories, and not a null pointer.
    EXPECT_EQ(storeParseFolder(dir + "/none")->categoryCount, 0);
}

TEST(WgetLog, ProgressClosingLineAndNames)
{
    // The number in downloaded depends on the line it comes from: a row of dots gives its leading
    // figure, 50 for "50K", while the closing line gives bytes, 1048576. Names are accepted in
    // plain and in curly quotes, and a file already fetched counts as 100 percent without any
    // length.
    const struct {
        const char *log;
        int downloaded, percent, total;
        const char *name;
    } cases[] = {
        {"     0K .......... .......... .......... .......... .......... 10% 1M 1s\n"
         "    50K .......... .......... .......... .......... .......... 20% 1M 1s\n",
         50, 20, 0, ""},
        {"Length: 1048576 (1.0M) [application/zip]\nSaving to: '/mnt/UDISK/Downloads/a.zip'\n\n"
         "2026-12-26 (9 MB/s) - '/mnt/UDISK/Downloads/a.zip' saved [1048576/1048576]\n",
         1048576, 100, 1048576, "/mnt/UDISK/Downloads/a.zip"},
        {"Length: 10 (10) [application/zip]\nSaving to: \xe2\x80\x98/d/b.zip\xe2\x80\x99\n\n"
         "     0K                                                       100% 9M=0s\n",
         0, 100, 10, "/d/b.zip"},
        {"File '/d/a.zip' already fully retrieved; nothing to do.\n", 0, 100, 0, ""},
        {"Connecting to 127.0.0.1:1... failed: Connection refused.\n", 0, 0, 0, ""},
        {"", 0, 0, 0, ""},
    };
    for (const auto &c : cases) {
        WGET_MSG msg = parseWgetLog(c.log, strlen(c.log));
        EXPECT_EQ(msg.downloaded, c.downloaded) << c.log;
        EXPECT_EQ(msg.percent, c.percent) << c.log;
        EXPECT_EQ(msg.totalLength, c.total) << c.log;
        EXPECT_STREQ(msg.fileName, c.name) << c.log;
    }
    // Only the last 200 bytes count for progress: an early line long gone is not read.
    std::string log = "   500K .......... .......... .......... .......... .......... 50% 1M 1s\n" +
                      std::string(300, 'x') + "\n";
    // The 50% row is followed by 301 bytes, so it lies wholly outside the last 200 and the
    // percentage stays 0.
    EXPECT_EQ(parseWgetLog(log.data(), log.size()).percent, 0);
    // A log that cannot be opened reads like an empty one: no progress and no error.
    WGET_MSG none = readWgetLog("/tmp/no-such-wget-log");
    EXPECT_EQ(none.percent + none.downloaded + none.totalLength, 0);
}

TEST(ZipCheck, EntriesMustStayInTheirFolder)
{
    // The leading octal digits are the file type, the last three the permissions. The type alone
    // decides between file, folder, link and special file.
    const unsigned file = 0100644, folder = 040755, link = 0120777, fifo = 010644;
    // Both headers keep the harmless name; just the extra field in the directory names another
    // path.
    auto withCentralPath = [](const std::string &name, const std::string &path) {
        TestEntry e{name};
        e.centralExtra = unicodePathField(path);
        return e;
    };
    auto withLocalPath = [](const std::string &name, const std::string &path) {
        TestEntry e{name};
        // A one-byte field of another kind comes first, so the path field is found only by
        // stepping from field to field by their lengths.
        e.localExtra = le16(0x5455) + le16(1) + "x" + unicodePathField(path);
        return e;
    };
    TestEntry otherLocalName{"app/a.txt"};
    // The directory's name is fine and the local header's is not, so a check of the directory
    // alone would pass this archive.
    otherLocalName.localName = "otherapp/launch.sh";
    TestEntry brokenExtra{"app/a.txt"};
    // The field claims 40 bytes but 5 follow. Trusting the length would read beyond the extra
    // data.
    brokenExtra.centralExtra = le16(0x7075) + le16(40) + "short";
    // Here why is a fragment expected in the reason. An empty one is found in any text, so
    // accepted cases check the result alone. The name with a NUL is built with its length, 7,
    // since a plain literal would end at "app/a".
    const struct {
        std::vector<TestEntry> entries;
        bool ok;
        const char *why;
    } cases[] = {
        {{{"app/", folder}, {"app/run.sh", file}, {"app/data/x.bin", file}}, true, ""},
        {{{"app/../other/run.sh", file}}, false, ". or .."},
        {{{"app/./x", file}}, false, ". or .."},
        {{{"/etc/passwd", file}}, false, "absolute"},
        {{{"app/link", link}}, false, "symbolic link"},
        {{{"app/fifo", fifo}}, false, "special"},
        {{{"other/run.sh", file}}, false, "outside its folder"},
        {{{"appx/run.sh", file}}, false, "outside its folder"},
        {{{"app\\..\\x", file}}, false, "backslash"},
        {{{"app//x", file}}, false, "empty step"},
        {{{std::string("app/a\0b", 7), file}}, false, "NUL"},
        // unzip writes an entry under its Unicode path field's name.
        {{withCentralPath("app/a.txt", "otherapp/launch.sh")}, false, "path extra field"},
        {{withCentralPath("app/a.txt", "app/../../x")}, false, "path extra field"},
        {{withLocalPath("app/a.txt", "otherapp/launch.sh")}, false, "path extra field"},
        {{withCentralPath("app/a.txt", "app/\xc3\xa4.txt")}, true, ""},
        {{otherLocalName}, false, "outside its folder"},
        {{brokenExtra}, false, "broken extra field"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> zip = zipOf(c.entries);
        std::string why;
        // The folder must match as a whole step: "appx/run.sh" begins with "app" and is still
        // outside it.
        EXPECT_EQ(checkZipEntries(zip.data(), zip.size(), "app", &why), c.ok) << c.entries[0].name;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::vector<uint8_t> good = zipOf({{"app/run.sh", file}});
    std::string why;
    // The cuts leave an end record one byte short, no end record at all, and less than the 22
    // bytes one needs.
    for (size_t cut : {good.size() - 1, good.size() - 22, size_t(10)})
        EXPECT_FALSE(checkZipEntries(good.data(), cut, "app", &why)) << cut;
    // A directory offset pointing past the end record is refused, not read.
    std::vector<uint8_t> broken = good;
    // This is the low byte of the directory offset, ahead of the two bytes of comment length. The
    // offset goes from 40 to 240 in an archive of 118 bytes.
    broken[broken.size() - 6] = 0xf0;
    EXPECT_FALSE(checkZipEntries(broken.data(), broken.size(), "app", &why));
    EXPECT_FALSE(checkZipFile("/tmp/no-such-archive.zip", "app", &why));
}

TEST(ZipCheck, OnlyTheDirectoryUnzipReadsIsTaken)
{
    std::string why;
    // unzip takes a gap before the end record for bytes in front of the
    // archive and shifts every offset by it: of two archives laid one after
    // the other under the first one's end record, it reads the second one's
    // directory and writes "bad/run.sh" (with only a warning, exit 1).
    std::vector<uint8_t> good = zipOf({{"app/run.sh"}}), bad = zipOf({{"bad/run.sh"}});
    // Each archive is 96 bytes without its end record. The record says the directory starts at 40
    // and is 56 long, so it should end at 96, but the record itself now sits at 192. Shifted by
    // that gap of 96, offset 40 becomes 136, exactly the second archive's directory.
    std::vector<uint8_t> shifted(good.begin(), good.end() - 22);
    shifted.insert(shifted.end(), bad.begin(), bad.end() - 22);
    shifted.insert(shifted.end(), good.end() - 22, good.end());
    EXPECT_FALSE(checkZipEntries(shifted.data(), shifted.size(), "app", &why));
    EXPECT_NE(why.find("does not end at the end record"), std::string::npos) << why;
    // The same gap made by leading bytes: the directory should end at 96 and the end record starts
    // at 160. It is refused although the entry itself is harmless.
    std::vector<uint8_t> prefixed = zipOf({{"app/run.sh"}}, std::string(64, 'x'));
    EXPECT_FALSE(checkZipEntries(prefixed.data(), prefixed.size(), "app", &why));
    // A second end record in the comment is the one unzip finds.
    std::vector<uint8_t> twoEnds = zipOf({{"app/run.sh"}});
    // A copy of the real end record, taken before that one is changed, to be planted inside its
    // comment.
    std::vector<uint8_t> fake(twoEnds.end() - 22, twoEnds.end());
    fake[20] = 7; // a comment that would run past the file
    fake.push_back('x'), fake.push_back('y');
    // The real record's comment length becomes 24, the size of the planted one with its two extra
    // bytes. The outer record thus ends exactly at the end of the file and is consistent by
    // itself.
    twoEnds[twoEnds.size() - 2] = static_cast<uint8_t>(fake.size());
    twoEnds.insert(twoEnds.end(), fake.begin(), fake.end());
    EXPECT_FALSE(checkZipEntries(twoEnds.data(), twoEnds.size(), "app", &why));

    TestEntry big{"app/big.bin"}, small{"app/small.bin"};
    // Together with the 100 below this passes 32 bits: a 32-bit sum would wrap to 84, and a huge
    // archive would look tiny to whoever checks the space for it.
    big.declaredSize = 0xfffffff0u;
    small.declaredSize = 100;
    std::vector<uint8_t> zip = zipOf({big, small, {"app/", 040755}});
    ZipSummary summary;
    ASSERT_TRUE(checkZipEntries(zip.data(), zip.size(), "app", &why, &summary)) << why;
    EXPECT_EQ(summary.declaredBytes, 0xfffffff0ull + 100);
    // Three entries give six names, the folder's own entry included, even where the central and
    // local name are equal.
    EXPECT_EQ(summary.names.size(), 6u) << "each entry's central and local name";
}

TEST(Sha256, KnownDigests)
{
    // The lengths reach different paths of the padding: no input at all, a short block, 56 bytes,
    // where the padding no longer fits the same 64-byte block, and 1000 bytes over many blocks.
    const struct {
        std::string text;
        const char *digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto &c : cases) {
        // A new object for each text, so no state carries over. Pieces of 7 do not divide 64: the
        // tenth piece has one byte in the first block and six in the next. For the empty text
        // update is not called at all.
        Sha256 hash;
        // Fed in uneven pieces, so block edges fall inside an update.
        for (size_t at = 0; at < c.text.size(); at += 7)
            hash.update(reinterpret_cast<const uint8_t *>(c.text.data()) + at, std::min<size_t>(7, c.text.size() - at));
        EXPECT_EQ(hash.hexDigest(), c.digest) << c.text.size();
    }
}

TEST(StoreUrls, HttpsUnlessTheAddressSaysPlain)
{
    // An address without a scheme gets https, one with a scheme keeps it. Slashes at the end are
    // removed, even two, so the paths joined on later do not start with a double slash; a port or
    // a path like "/mirror" stays.
    const struct {
        const char *address, *base;
    } cases[] = {{"store.orvani.net", "https://store.orvani.net"},
                 {"127.0.0.1:8443/mirror/", "https://127.0.0.1:8443/mirror"},
                 {"http://10.0.0.2:8080", "http://10.0.0.2:8080"},
                 {"https://a.example//", "https://a.example"}};
    for (const auto &c : cases)
        EXPECT_EQ(storeBaseUrl(c.address), c.base);
    EXPECT_EQ(storePackageUrl("a.example", "hello"), "https://a.example/store/packages/hello.zip");
    EXPECT_EQ(storeIndexUrl("a.example"), "https://a.example/store/cache.zip");
    // A package name becomes part of a URL and of a folder path, so slashes, spaces, line ends and
    // the two dot names are refused.
    for (const char *name : {"", ".", "..", "a/b", "a b", "-x;rm", "x\n"})
        EXPECT_FALSE(isSafePackageName(name)) << name;
    // Dots are refused as a whole name only: "..hidden" is an ordinary name and leads nowhere
    // else.
    for (const char *name : {"hello", "my-app_2.1", "..hidden"})
        EXPECT_TRUE(isSafePackageName(name)) << name;
    // Refused before anything is removed: ".." would mean the parent of the folder that holds the
    // apps.
    EXPECT_EQ(removePackageFolder(".."), -1);
    EXPECT_EQ(archiveNameOf("https://a/store/packages/x.zip"), "x.zip");
}

TEST_F(TempFolder, AReplacedFolderGoesWholeAndRemovalNeverFollowsLinks)
{
    mkdir((dir + "/from").c_str(), 0755);
    writeFile(dir + "/from/new.txt", "new");
    mkdir((dir + "/to").c_str(), 0755);
    mkdir((dir + "/to/app").c_str(), 0755);
    writeFile(dir + "/to/app/old.txt", "old");
    mkdir((dir + "/to/other").c_str(), 0755);
    // The new folder takes the old one's place; the contents are not merged, so old.txt must be
    // gone and the neighbour "other" untouched.
    ASSERT_EQ(replaceFolder(dir + "/from", dir + "/to/app"), 0);
    EXPECT_EQ(access((dir + "/to/app/new.txt").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/to/app/old.txt").c_str(), F_OK), 0) << "the old folder went whole";
    EXPECT_EQ(access((dir + "/to/other").c_str(), F_OK), 0);
    // False because "other" lies beside "app".
    EXPECT_TRUE(holdsOnlyFolder(dir + "/to", "app") == false);
    // Just the 3 bytes of new.txt. Folders add nothing, and an old.txt left anywhere below would
    // make it 6.
    EXPECT_EQ(treeFileBytes(dir + "/to"), 3u);

    mkdir((dir + "/keep").c_str(), 0755);
    writeFile(dir + "/keep/precious", "x");
    // The link sits inside the tree about to be removed and points outside it. Removal has to
    // delete the link itself, so "precious" survives.
    ASSERT_EQ(symlink((dir + "/keep").c_str(), (dir + "/to/app/link").c_str()), 0);
    EXPECT_TRUE(treeHoldsLinks(dir + "/to"));
    EXPECT_EQ(removeTree(dir + "/to"), 0);
    EXPECT_NE(access((dir + "/to").c_str(), F_OK), 0);
    EXPECT_EQ(access((dir + "/keep/precious").c_str(), F_OK), 0);
    // Being the target of a link does not count; only links inside the tree do.
    EXPECT_FALSE(treeHoldsLinks(dir + "/keep"));
}

// What a kill leaves of an install, as the next start finds it.
TEST_F(TempFolder, AnInterruptedInstallIsUndoneAtStart)
{
    const std::string apps = dir + "/Apps";
    mkdir(apps.c_str(), 0755);
    // Killed between the renames: the old folder only aside.
    mkdir((apps + "/.old-a1B2c3").c_str(), 0755);
    mkdir((apps + "/.old-a1B2c3/hello").c_str(), 0755);
    writeFile(apps + "/.old-a1B2c3/hello/launch.sh", "old");
    // Unpacked but not yet put in place. Recovery must discard it and bring back the old "hello",
    // since nothing tells whether the unpacking was complete.
    mkdir((apps + "/.unpack-d4E5f6").c_str(), 0755);
    mkdir((apps + "/.unpack-d4E5f6/hello").c_str(), 0755);
    // Killed after the new one was in place: the old one not yet removed.
    mkdir((apps + "/notes").c_str(), 0755);
    writeFile(apps + "/notes/launch.sh", "new");
    mkdir((apps + "/.old-g7H8i9").c_str(), 0755);
    mkdir((apps + "/.old-g7H8i9/notes").c_str(), 0755);
    writeFile(apps + "/.old-g7H8i9/notes/launch.sh", "old");
    // An app's own folder that only looks alike is left alone.
    mkdir((apps + "/.oldies").c_str(), 0755);

    // The 1 matches the one app put back, "hello", not the three working folders cleared away.
    // "notes" already has its new folder, so its old copy is dropped and not restored.
    EXPECT_EQ(recoverInterruptedInstalls(apps), 1);
    std::ifstream hello(apps + "/hello/launch.sh"), notes(apps + "/notes/launch.sh");
    std::string text;
    EXPECT_TRUE(std::getline(hello, text) && text == "old");
    EXPECT_TRUE(std::getline(notes, text) && text == "new");
    std::vector<std::string> left;
    for (const char *name : {".old-a1B2c3", ".unpack-d4E5f6", ".old-g7H8i9", ".oldies"})
        if (access((apps + "/" + name).c_str(), F_OK) == 0)
            left.push_back(name);
    // ".oldies" lacks the hyphen and the random ending of the working folders, so it stays.
    EXPECT_EQ(left, std::vector<std::string>{".oldies"});
}

// Installs killed at random moments, as the start script or the power key
// can: after each kill and the start's recovery the app is there, whole, as
// the install before or the one that was killed left it.
TEST_F(TempFolder, InstallsKilledAtRandomNeverLoseTheApp)
{
    const std::string apps = dir + "/Apps", app = apps + "/hello";
    mkdir(apps.c_str(), 0755);
    // Both files hold the number of the install that wrote them. A missing file or two different
    // numbers means a torn app and gives -1, which no install uses.
    auto version = [&](const std::string &folder) {
        std::ifstream a(folder + "/a"), b(folder + "/b");
        std::string x, y;
        if (!std::getline(a, x) || !std::getline(b, y) || x != y)
            return -1L;
        return std::stol(x);
    };
    auto install = [&](long n) {
        // Staged inside the apps folder itself, so that moving it into place stays on one file
        // system and leaves the remains where recovery looks for them.
        std::string staging = apps + "/.unpack-XXXXXX";
        if (!mkdtemp(&staging[0]))
            _exit(2);
        mkdir((staging + "/hello").c_str(), 0755);
        writeFile(staging + "/hello/a", std::to_string(n) + "\n");
        writeFile(staging + "/hello/b", std::to_string(n) + "\n");
        // _exit and not exit: in the forked child the test program's exit handlers and buffered
        // output belong to the parent.
        if (replaceFolder(staging + "/hello", app) != 0)
            _exit(3);
        removeTree(staging);
    };
    // Done before the first fork, so even the first kill has an app that could be lost.
    install(0);
    long current = 0;
    std::mt19937 random(std::random_device{}());
    for (int kill = 0; kill < 300; ++kill) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            for (long n = current + 1;; ++n) {
                install(n);
                // Reported after the install has returned, so a number in the pipe stands for a
                // finished install. A write this small goes into a pipe whole or not at all.
                if (write(report[1], &n, sizeof n) != sizeof n)
                    _exit(4);
            }
        }
        // With this copy closed the child holds the only write end, so reads after its death end
        // instead of waiting.
        close(report[1]);
        long last = current;
        // Waits for one finished install, so the child is known to be running. The random pause of
        // up to 400 microseconds then puts the kill at some point of a later one.
        ASSERT_EQ(read(report[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random)));
        ::kill(child, SIGKILL);
        // The child must be gone before recovery starts, or both could be moving the same folders.
        waitpid(child, nullptr, 0);
        fcntl(report[0], F_SETFL, O_NONBLOCK);
        // Takes the reports written during the pause, so last is the newest install that finished;
        // the first read without a whole number ends the loop.
        for (long n; read(report[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
            last = n;
        close(report[0]);
        recoverInterruptedInstalls(apps);
        long found = version(app);
        // One ahead is allowed: if 5 was reported last, install 6 may have been killed before its
        // swap, leaving 5, or after it but before its report, leaving 6. A torn or missing app
        // gives -1 and fails.
        ASSERT_TRUE(found == last || found == last + 1) << "kill " << kill << ": version " << found << " after "
                                                         << last;
        // Recovery must also clear the working folders, otherwise they would pile up over the 300
        // rounds.
        ASSERT_TRUE(holdsOnlyFolder(apps, "hello")) << "kill " << kill << " left something beside the app";
        // The next child counts on from what is really there, so the numbers do not go back and an
        // older app coming back would show.
        current = found;
    }
}
