#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "ZipHead.h"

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

// The members an archive's directory holds are counted before libzip reads it, whatever its
// end record says (its count wraps at 65536): one beyond the limit is refused by a walk and by
// a directory alike, before any member is looked at.
TEST(ZipMembers, AreCountedInTheDirectoryBeforeItIsRead) {
    UnpackLimits hundred;
    hundred.maxMembers = 100;
    UnpackLimits many;
    many.maxMembers = 65536;
    const struct {
        std::string zip;
        UnpackLimits limits;
        bool refused;
    } cases[] = {
        {ManyMemberZip(99, "last.xml", kXml), hundred, false},
        {ManyMemberZip(100, "last.xml", kXml), hundred, true},
        {ManyMemberZip(65535, "last.xml", kXml), many, false},
        // 70001 members, 4465 by the end record's count.
        {ManyMemberZip(70000, "last.xml", kXml), many, true},
    };
    for (const auto& c : cases) {
        const std::string text = "holds more than " + std::to_string(c.limits.maxMembers) +
                                 " members, more than any download";
        int visited = 0;
        const Fault walked = WalkZipArchive(c.zip, c.limits, [&](ZipMember&) {
            ++visited;
            return Fault{};
        });
        const Result<ZipDirectory> directory = ZipDirectory::Open(c.zip, c.limits);
        if (c.refused) {
            EXPECT_EQ(walked.kind, FaultKind::TooLarge);
            EXPECT_EQ(walked.text, text);
            EXPECT_EQ(visited, 0);
            ASSERT_FALSE(directory);
            EXPECT_EQ(directory.Failure().text, text);
        } else {
            EXPECT_FALSE(walked) << walked.text;
            EXPECT_EQ(visited, 1);
            ASSERT_TRUE(directory) << directory.Failure().text;
            EXPECT_EQ(directory->Name(directory->Count() - 1), "last.xml");
        }
    }
}

// A directory gives the names first, then the members chosen, in any order, each within the
// bound asked and the walk's limits over all of them; a damaged one says so by its name.
TEST(ZipDirectory, NamesFirstThenMembersInAnyOrder) {
    const std::string a(3000, 'a'), b = "bb", c(5000, 'c');
    const std::string zip =
        ZipBytes({{"15/", ""}, {"15/1/2.png", a}, {"readme.txt", b}, {"15/1/3.png", c}});
    Result<ZipDirectory> directory = ZipDirectory::Open(zip);
    ASSERT_TRUE(directory) << directory.Failure().text;
    ASSERT_EQ(directory->Count(), 4u);
    EXPECT_EQ(directory->Name(0), "15/");
    EXPECT_EQ(directory->Name(3), "15/1/3.png");
    std::string bytes = "left over";
    ASSERT_FALSE(directory->Read(3, bytes, c.size()));
    EXPECT_EQ(bytes, c);
    ASSERT_FALSE(directory->Read(1, bytes, a.size()));
    EXPECT_EQ(bytes, a);
    ASSERT_FALSE(directory->Read(3, bytes, c.size()));
    EXPECT_EQ(bytes, c);
    Fault fault = directory->Read(1, bytes, a.size() - 1);
    EXPECT_EQ(fault.kind, FaultKind::TooLarge);
    EXPECT_EQ(fault.text,
              "15/1/2.png: unpacks to more than " + std::to_string(a.size() - 1) + " bytes");

    // The total over every member read.
    UnpackLimits total;
    total.totalBytes = a.size() + c.size() - 1;
    directory = ZipDirectory::Open(zip, total);
    ASSERT_TRUE(directory);
    ASSERT_FALSE(directory->Read(1, bytes, 1 << 20));
    fault = directory->Read(3, bytes, 1 << 20);
    EXPECT_EQ(fault.kind, FaultKind::TooLarge);
    EXPECT_EQ(fault.text, "15/1/3.png: the input unpacks to more than " +
                              std::to_string(total.totalBytes) + " bytes in all");

    std::string damaged = ZipBytes({{"15/1/2.png", a}});
    damaged[damaged.find("PK\x03\x04") + 14] ^= 0x55;
    damaged[damaged.find("PK\x01\x02") + 16] ^= 0x55;
    directory = ZipDirectory::Open(damaged);
    ASSERT_TRUE(directory);
    fault = directory->Read(0, bytes, 1 << 20);
    EXPECT_EQ(fault.kind, FaultKind::BadContent);
    EXPECT_EQ(fault.text, "15/1/2.png: CRC error");
    EXPECT_EQ(ZipDirectory::Open("PK\x05\x06").Failure().text,
              "not a readable zip archive (Not a zip archive)");
}

// The first members' names from the first bytes: folders up to the first file, as far as the
// bytes hold whole local headers.
TEST(FirstMemberNames, FoldersUpToTheFirstFile) {
    const std::string zip = ZipBytes(
        {{"15/", ""}, {"15/29100/", ""}, {"15/29100/1.png", "png"}, {"15/29100/2.png", "png"}});
    const std::vector<std::string> all = {"15/", "15/29100/", "15/29100/1.png"};
    EXPECT_EQ(FirstMemberNames(zip), all);
    EXPECT_EQ(FirstMemberNames(zip.substr(0, 30 + 3 + 30 + 9 + 30 + 14)), all);
    EXPECT_EQ(FirstMemberNames(zip.substr(0, 30 + 3 + 30 + 9 + 30 + 13)),
              (std::vector<std::string>{"15/", "15/29100/"}));
    EXPECT_EQ(FirstMemberNames(zip.substr(0, 30 + 2)), std::vector<std::string>{});
    EXPECT_EQ(FirstMemberNames(ZipBytes({{"a.xml", kXml}, {"b/", ""}})),
              std::vector<std::string>{"a.xml"});
    EXPECT_EQ(FirstMemberNames("<?xml version=\"1.0\"?>"), std::vector<std::string>{});
    EXPECT_EQ(FirstMemberNames(std::string("PK\x05\x06", 4) + std::string(18, '\0')),
              std::vector<std::string>{});
}

}  // namespace
