#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GsiTestFiles.h"

namespace {

const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Dataset/>\r\n";

// Reads every document of a walk whole, or only its first few bytes, and notes its path and
// what was read.
struct Notes {
    std::vector<std::string> seen;
    Fault Note(ZipMember& member, bool whole) {
        std::string bytes;
        if (whole) {
            if (Fault fault = member.ReadRest(bytes, 1 << 20)) return fault;
        } else {
            bytes.resize(5);
            const Result<std::size_t> got = member.Read(bytes.data(), bytes.size());
            if (!got) return got.Failure();
            bytes.resize(got.Value());
        }
        seen.push_back(member.Path() + " " + std::to_string(bytes.size()) + " " +
                       bytes.substr(0, 5));
        return {};
    }
};

// A download's layout: documents beside archives of documents beside other files. Every walk
// visits the documents in one order, depth first, however much of each it reads; the bytes
// read are the member's own, its first ones included.
TEST(WalkZipArchive, VisitsDocumentsInOneOrderEveryTime) {
    const std::string inner = ZipBytes({{"c.xml", kXml + "c"}, {"skip.bin", "PK\x01\x02 no zip"}});
    const std::string zip = ZipBytes({{"a.xml", kXml + "a"},
                                      {"readme.txt", "出典：国土地理院\r\n"},
                                      {"folder/", ""},
                                      {"folder/inner.zip", inner},
                                      {"folder/b.xml", "\xEF\xBB\xBF" + kXml},
                                      {"empty.xml", ""}});
    Notes heads;
    Notes wholes;
    ASSERT_FALSE(
        WalkZipArchive(zip, UnpackLimits{}, [&](ZipMember& m) { return heads.Note(m, false); }));
    ASSERT_FALSE(
        WalkZipArchive(zip, UnpackLimits{}, [&](ZipMember& m) { return wholes.Note(m, true); }));
    const std::string size = std::to_string(kXml.size() + 1);
    EXPECT_EQ(heads.seen,
              (std::vector<std::string>{"a.xml 5 <?xml", "folder/inner.zip: c.xml 5 <?xml",
                                        "folder/b.xml 5 \xEF\xBB\xBF<?"}));
    EXPECT_EQ(wholes.seen,
              (std::vector<std::string>{
                  "a.xml " + size + " <?xml", "folder/inner.zip: c.xml " + size + " <?xml",
                  "folder/b.xml " + std::to_string(kXml.size() + 3) + " \xEF\xBB\xBF<?"}));
}

// Every limit of a walk, met by a small archive with small limits: the fault names the member
// (shown printable) and the limit.
TEST(WalkZipArchive, LimitsStopTheWalk) {
    const std::string big = kXml + std::string(4000, ' ');
    const std::string inner = ZipBytes({{"x.xml", kXml}});
    auto nested = [&](int depth) {
        std::string zip = ZipBytes({{"x.xml", kXml}});
        for (int k = 1; k < depth; ++k) zip = ZipBytes({{"n" + std::to_string(k) + ".zip", zip}});
        return zip;
    };
    UnpackLimits total;
    total.totalBytes = 3 * big.size() - 1;
    UnpackLimits held;
    held.heldZipBytes = inner.size() - 1;
    UnpackLimits ratio;
    ratio.ratioFreeBytes = 1000;
    ratio.maxRatio = 10;
    GeneratedMember blanks;
    blanks.name = "spaces.xml";
    blanks.head = kXml;
    blanks.fillBytes = 100000;
    const std::string spaces = GeneratedZip({blanks});
    const struct {
        std::string zip;
        UnpackLimits limits;
        FaultKind kind;
        std::string text;
    } cases[] = {
        {ZipBytes({{"1.xml", big}, {"2.xml", big}, {"3.xml", big}}), total, FaultKind::TooLarge,
         "3.xml: the input unpacks to more than " + std::to_string(3 * big.size() - 1) +
             " bytes in all"},
        {ZipBytes({{"in.zip", inner}}), held, FaultKind::TooLarge,
         "in.zip: zip archives inside the input unpack to more than " +
             std::to_string(inner.size() - 1) + " bytes at once"},
        {spaces, ratio, FaultKind::TooLarge,
         "spaces.xml: unpacks to more than 10 times its packed " +
             std::to_string(PackedSize(spaces, "spaces.xml")) +
             " bytes, which no deflated document does"},
        {nested(4), UnpackLimits{}, FaultKind::None, ""},
        {nested(5), UnpackLimits{}, FaultKind::TooLarge,
         "n4.zip: n3.zip: n2.zip: n1.zip: zip archives nested more than 4 deep"},
        // A UTF-8 name with the C1 control that clears a terminal (CSI 2J).
        {ZipBytes({{"a\xC2\x9B"
                    "2J.zip",
                    "PK\x03\x04 cut short"}}),
         UnpackLimits{}, FaultKind::BadContent,
         "a\\u009B2J.zip: not a readable zip archive (Not a zip archive)"},
        {"PK\x05\x06", UnpackLimits{}, FaultKind::BadContent,
         "not a readable zip archive (Not a zip archive)"},
    };
    for (const auto& c : cases) {
        Notes notes;
        const Fault fault =
            WalkZipArchive(c.zip, c.limits, [&](ZipMember& m) { return notes.Note(m, true); });
        EXPECT_EQ(fault.kind, c.kind) << c.text;
        EXPECT_EQ(fault.text, c.text);
    }
}

// What a visitor asks for is bounded too; a member that unpacks wrongly says so.
TEST(WalkZipArchive, MemberReadsAreBounded) {
    const std::string zip = ZipBytes({{"a.xml", kXml + std::string(100, 'x')}});
    auto readRest = [&](const std::string& archive, std::size_t maxBytes) {
        return WalkZipArchive(archive, UnpackLimits{}, [&](ZipMember& member) {
            std::string bytes;
            return member.ReadRest(bytes, maxBytes);
        });
    };
    EXPECT_FALSE(readRest(zip, kXml.size() + 100));
    const Fault over = readRest(zip, kXml.size() + 99);
    EXPECT_EQ(over.kind, FaultKind::TooLarge);
    EXPECT_EQ(over.text,
              "a.xml: unpacks to more than " + std::to_string(kXml.size() + 99) + " bytes");
}

// Archives that are damaged or locked are refused by name; one of many members is still found.
TEST(WalkZipArchive, DamagedArchivesAreRefused) {
    const std::string zip = ZipBytes({{"a.xml", kXml + std::string(100, 'x')}});
    // A damaged checksum shows once the member is read to its end.
    std::string damaged = zip;
    const std::size_t local = damaged.find("PK\x03\x04");
    damaged[local + 14] ^= 0x55;
    const std::size_t central = damaged.find("PK\x01\x02");
    damaged[central + 16] ^= 0x55;
    GeneratedMember locked;
    locked.name = "locked.xml";
    locked.head = kXml;
    locked.password = "secret";
    const struct {
        std::string zip;
        std::string text;
    } cases[] = {
        {damaged, "a.xml: CRC error"},
        {zip.substr(0, zip.size() - 10), "not a readable zip archive (Not a zip archive)"},
        {zip.substr(0, zip.find("PK\x01\x02")) + zip.substr(zip.find("PK\x05\x06")),
         "not a readable zip archive (Zip archive inconsistent)"},
        {GeneratedZip({locked}), "locked.xml: No password provided"},
    };
    for (const auto& c : cases) {
        const Fault fault = WalkZipArchive(c.zip, UnpackLimits{}, [&](ZipMember& member) {
            std::string bytes;
            return member.ReadRest(bytes, 1 << 20);
        });
        EXPECT_EQ(fault.kind, FaultKind::BadContent) << c.text;
        EXPECT_EQ(fault.text, c.text);
    }

    std::vector<std::string> seen;
    const Fault fault = WalkZipArchive(ManyMemberZip(100000, "last.xml", kXml), UnpackLimits{},
                                       [&](ZipMember& member) {
                                           seen.push_back(member.Path());
                                           return Fault{};
                                       });
    EXPECT_FALSE(fault) << fault.text;
    EXPECT_EQ(seen, std::vector<std::string>{"last.xml"});
}

}  // namespace
