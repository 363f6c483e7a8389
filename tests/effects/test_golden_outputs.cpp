// Every effect's output on the spoken fixtures stays the same, bit for bit, as recorded, on every
// vector kernel that the processor offers.
#include "CpuFeatures.h"
#include "GoldenOutputs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

// One line of the record file: the block length the case ran at, and one hash per output block in
// order.
struct Record {
    int blockSize = 0;
    std::vector<uint32_t> hashes;
};

// Each line is read as a case name, a block length and any number of hex hashes. A later line with
// the same name replaces an earlier one. If the file cannot be opened, the first getline fails and
// the map stays empty, so every case then stops at its lookup. A token that is not hex makes stoul
// throw.
std::map<std::string, Record> readRecords()
{
    std::map<std::string, Record> records;
    std::ifstream file(golden::recordPath());
    std::string text;
    while (std::getline(file, text)) {
        std::istringstream s(text);
        std::string name;
        Record r;
        s >> name >> r.blockSize;
        std::string hex;
        while (s >> hex)
            r.hashes.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
        records[name] = r;
    }
    return records;
}

const std::map<std::string, Record>& records()
{
    // A function-local static, so the file is read once and shared by every instantiated case.
    static const std::map<std::string, Record> r = readRecords();
    return r;
}

class GoldenOutputs : public ::testing::TestWithParam<golden::Case> {
protected:
    // Runs even when an ASSERT has left the kernel loop early, so later tests are not held at a
    // lower kernel level.
    void TearDown() override { cpufeatures::capLevel(cpufeatures::Level::Avx512); }
};

TEST_P(GoldenOutputs, EveryBlockMatchesTheRecordOnEveryKernel)
{
    const golden::Case c = GetParam();
    const auto found = records().find(golden::caseName(c));
    ASSERT_NE(found, records().end()) << "no record for " << golden::caseName(c) << " in " << golden::recordPath();
    const Record& expected = found->second;

    // Each level reruns the case from scratch. Comparing hash by hash names the first block that
    // differs, not just that the outputs differ.
    for (cpufeatures::Level level : cpufeatures::kLevels) {
        cpufeatures::capLevel(level);
        std::vector<float> out;
        int n = 0;
        ASSERT_TRUE(golden::run(c, out, n));
        // Compared before the hashes, because each hash covers n samples and a different n would
        // make every block differ.
        ASSERT_EQ(n, expected.blockSize);
        const std::vector<uint32_t> hashes = golden::blockHashes(out, n);
        ASSERT_EQ(hashes.size(), expected.hashes.size());
        for (size_t b = 0; b < hashes.size(); ++b) {
            ASSERT_EQ(hashes[b], expected.hashes[b])
                << "kernel level " << static_cast<int>(level) << ": first differing block " << b << " of "
                << hashes.size() << " (samples " << b * n << " .. " << (b + 1) * n - 1 << ")";
        }
    }
}

// The case name serves as the test name, so a failing case can be matched to its line in the
// record file.
INSTANTIATE_TEST_SUITE_P(Effects, GoldenOutputs, ::testing::ValuesIn(golden::cases()),
                         [](const ::testing::TestParamInfo<golden::Case>& info) { return golden::caseName(info.param); });

}  // namespace
