// The workers' block-wise signature scan must show the user exactly what the
// loop over every position with a four-byte read each shows: the same bar
// values in the same order, a check point between the same two of them (so
// that a pause or stop asked for at any bar value takes effect at the same
// place), and the same result, read errors and files cut short included.
#include "analysis/signature_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {

// Found by the test's messages through the result's own namespace.
std::ostream& operator<<(std::ostream& out, const SignatureScanResult& result) {
    return out << "kind " << static_cast<int>(result.kind) << " at " << result.position;
}

namespace {

using Kind = SignatureScanResult::Kind;

const std::string kSignature("PK\x03\x04", 4);

// A file whose bytes may have changed since its length was taken, with bytes
// whose reading fails (as a bad sector's would: a read that touches one fails).
struct FakeFile {
    std::string bytes;
    std::set<std::uint64_t> bad;

    std::size_t Read(std::uint64_t position, std::span<std::uint8_t> into) const {
        if (position >= bytes.size()) return 0;
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), bytes.size() - position));
        const auto firstBad = bad.lower_bound(position);
        if (firstBad != bad.end() && *firstBad < position + n)
            throw platform::FileError("read", "fake.zip", EIO);
        std::memcpy(into.data(), bytes.data() + position, n);
        return n;
    }
};

// What the user can see of a scan: the bar's values as they change, and "c"
// wherever at least one check point was passed between two of them. A stop is
// asked for while the bar shows its stopAtShow-th value (never when 0).
class Trace {
  public:
    Trace(int stopAtShow, bool onlyChangesArrive)
        : stopAtShow_(stopAtShow), onlyChangesArrive_(onlyChangesArrive) {}

    ScanSteps Steps() {
        return {[this] { return CheckPoint(); }, [this](int percent) { Show(percent); }};
    }
    bool CheckPoint() {
        if (events.empty() || events.back() != "c") events.push_back("c");
        return !stopRequested_;
    }
    void Show(int percent) {
        if (onlyChangesArrive_) {
            EXPECT_NE(percent, last_) << "a bar value sent twice";
        }
        if (percent == last_) return;
        last_ = percent;
        events.push_back(std::to_string(percent));
        if (++shows_ == stopAtShow_) stopRequested_ = true;
    }
    int Shows() const { return shows_; }

    std::vector<std::string> events;

  private:
    int stopAtShow_;
    bool onlyChangesArrive_;
    int last_ = -1;
    int shows_ = 0;
    bool stopRequested_ = false;
};

// The loop over every position, as the workers once ran it.
SignatureScanResult ReferenceScan(const FakeFile& file, std::uint64_t length, Trace& trace,
                                  AfterReadError rule) {
    std::optional<std::uint64_t> failedAt;
    for (std::uint64_t position = 0; position < length; ++position) {
        if (!trace.CheckPoint()) return {Kind::Stopped, 0};
        trace.Show(static_cast<int>(position * 100 / length));
        if (failedAt) continue;
        std::array<std::uint8_t, 4> four{};
        try {
            if (file.Read(position, four) == 4 &&
                std::memcmp(four.data(), kSignature.data(), 4) == 0)
                return {Kind::Found, position};
        } catch (const platform::FileError&) {
            if (rule == AfterReadError::EndScan) return {Kind::ReadError, position};
            failedAt = position;
        }
    }
    if (failedAt) return {Kind::ReadError, *failedAt};
    return {Kind::NotFound, 0};
}

// Compares both scans under both read error rules, with block sizes that put
// block edges everywhere, unstopped and stopped at several bar values.
// Returns the reference's result without a stop.
SignatureScanResult ExpectSameScan(const FakeFile& file, std::uint64_t length,
                                   const std::string& what) {
    SignatureScanResult unstopped;
    for (const AfterReadError rule : {AfterReadError::EndScan, AfterReadError::MoveBarToEnd}) {
        Trace whole(0, false);
        const SignatureScanResult result = ReferenceScan(file, length, whole, rule);
        if (rule == AfterReadError::EndScan) unstopped = result;
        const int shows = whole.Shows();
        for (const int stopAt : {0, 1, 2, shows / 2, shows - 1, shows}) {
            Trace reference(stopAt, false);
            const SignatureScanResult expected = ReferenceScan(file, length, reference, rule);
            for (const std::size_t blockSize : {1u, 5u, 7u, 64u, 1u << 17}) {
                Trace actual(stopAt, true);
                const ScanReader read = [&file](std::uint64_t position,
                                                std::span<std::uint8_t> into) {
                    return file.Read(position, into);
                };
                const SignatureScanResult got =
                    ScanForSignature(read, length, actual.Steps(), rule, blockSize);
                const std::string where =
                    what + ", rule " + std::to_string(static_cast<int>(rule)) + ", stop at " +
                    std::to_string(stopAt) + ", blocks " + std::to_string(blockSize);
                EXPECT_EQ(got, expected) << where;
                EXPECT_EQ(actual.events, reference.events) << where;
                if (got != expected || actual.events != reference.events) return unstopped;
            }
        }
    }
    return unstopped;
}

TEST(SignatureScan, FindsTheSignatureAtEveryOffsetAndAcrossBlockEdges) {
    for (const char filler : {'x', 'P'}) {
        for (std::uint64_t at = 0; at + 4 <= 300; ++at) {
            std::string bytes(300, filler);
            bytes.replace(at, 4, kSignature);
            const auto result = ExpectSameScan(
                {bytes, {}}, bytes.size(), std::string(1, filler) + " at " + std::to_string(at));
            EXPECT_EQ(result, (SignatureScanResult{Kind::Found, at}));
        }
    }
}

TEST(SignatureScan, PassesOverPartialMatchesAndEndsWithoutOne) {
    const std::string cases[] = {
        std::string(150, 'P'),
        "PK\x03" + std::string(150, 'x'),
        std::string(120, 'x') + "PK\x03",  // a signature cut by the end of the file
        "PK\x05\x06" + std::string(120, 'Z'),
        "PPK\x03\x03PK\x03PKK\x03\x04" + std::string(110, 'K') + "PK\x03\x04",
        "xyz",
        "P",
        std::string(4, 'P'),
        kSignature.substr(0, 3),
        kSignature,
    };
    for (const auto& bytes : cases) {
        const auto result = ExpectSameScan({bytes, {}}, bytes.size(), "partial " + bytes);
        EXPECT_EQ(result.kind, bytes.ends_with(kSignature) ? Kind::Found : Kind::NotFound);
    }
}

TEST(SignatureScan, FindsAnArchiveBehindAPrefix) {
    const std::string archive = test::ZipWriter().Add("a.txt", "alpha").Build();
    for (const std::size_t prefix : {100u, 5000u, 70000u, 140000u}) {
        const std::string bytes = test::RandomBytes(prefix, 3) + archive;
        ASSERT_EQ(bytes.find(kSignature), prefix);
        EXPECT_EQ(ExpectSameScan({bytes, {}}, bytes.size(), "prefix " + std::to_string(prefix)),
                  (SignatureScanResult{Kind::Found, prefix}));
    }
}

TEST(SignatureScan, ReadErrorsEndTheSearchWhereTheLoopWouldMeetThem) {
    std::string bytes = test::RandomBytes(220, 5);
    bytes.replace(150, 4, kSignature);
    ASSERT_EQ(bytes.find(kSignature), 150u);
    for (std::uint64_t bad = 0; bad < bytes.size(); ++bad) {
        const auto result =
            ExpectSameScan({bytes, {bad}}, bytes.size(), "bad byte " + std::to_string(bad));
        if (bad < 154) {
            EXPECT_EQ(result, (SignatureScanResult{Kind::ReadError, bad < 3 ? 0 : bad - 3}));
        } else {
            EXPECT_EQ(result, (SignatureScanResult{Kind::Found, 150}));
        }
    }
}

TEST(SignatureScan, AFileCutShortSinceItsLengthWasTakenMatchesNothingPastItsEnd) {
    std::string bytes = std::string(200, 'x') + kSignature;
    for (std::size_t cut = 190; cut <= bytes.size(); ++cut) {
        const auto result = ExpectSameScan({bytes.substr(0, cut), {}}, bytes.size(),
                                           "cut at " + std::to_string(cut));
        EXPECT_EQ(result.kind, cut == bytes.size() ? Kind::Found : Kind::NotFound);
    }
}

// Random bytes dense in the signature's bytes, some of them unreadable, some
// files shorter than the length the scan was given.
TEST(SignatureScan, RandomFilesSownWithSignatureBytes) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = 1 + random() % (round < 300 ? 600 : 20000);
        std::string bytes(size, 'x');
        for (auto& byte : bytes) byte = "PK\x03\x04xP"[random() % 6];
        for (int i = static_cast<int>(random() % 3); i > 0; --i)
            bytes.replace(random() % size, 4, kSignature);
        bytes.resize(size);
        FakeFile file{bytes, {}};
        if (random() % 3 == 0) file.bad.insert(random() % size);
        if (random() % 4 == 0) file.bytes.resize(random() % size);
        ExpectSameScan(file, size, "round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace kelvaro
