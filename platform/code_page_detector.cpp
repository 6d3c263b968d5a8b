#include "platform/code_page_detector.h"

#include "platform/code_page_table.h"
#include "platform/name_text_model.h"
#include "platform/text_codec.h"

namespace kelvaro::platform {
namespace {

// How much more likely than CP437, as a natural logarithm, the names must be
// in another code page to be read in it.
constexpr double kEvidenceNeeded = 4.0;
constexpr std::size_t kSampleBytes = 256 * 1024;
constexpr std::size_t kLeastBytesBeyondAscii = 2;

struct Candidate {
    CodePageTable table;
    NameLanguage language;
    // How likely an archive is to come from this code page before its names
    // are looked at: the OEM code pages of Windows, whose ZIP tools write
    // them, before the ISO ones of old Unix tools.
    double prior;
};

const std::vector<Candidate>& Candidates() {
    static const std::vector<Candidate> candidates = [] {
        const struct {
            const char* codePage;
            NameLanguage language;
            double prior;
        } known[] = {
            {kDefaultCodePage, NameLanguage::Western, 0.0},
            {"CP850", NameLanguage::Western, -0.5},
            {"CP852", NameLanguage::Western, -1.5},
            {"CP866", NameLanguage::Cyrillic, -1.0},
            {"CP1251", NameLanguage::Cyrillic, -1.0},
            {"KOI8-R", NameLanguage::Cyrillic, -1.5},
            {"CP932", NameLanguage::Japanese, -1.0},
            {"CP936", NameLanguage::SimplifiedChinese, -1.5},
            {"CP949", NameLanguage::Korean, -1.5},
            {"CP950", NameLanguage::TraditionalChinese, -1.5},
            {"ISO-8859-1", NameLanguage::Western, -1.5},
            {"ISO-8859-2", NameLanguage::Western, -2.0},
            {"ISO-8859-5", NameLanguage::Cyrillic, -3.0},
            {"ISO-8859-7", NameLanguage::Greek, -3.5},
        };
        std::vector<Candidate> all;
        for (const auto& k : known) all.push_back({CodePageTable(k.codePage), k.language, k.prior});
        return all;
    }();
    return candidates;
}

}  // namespace

void NameCodePageDetector::Add(std::span<const std::uint8_t> name) {
    if (bytes_ >= kSampleBytes || name.empty()) return;
    names_.emplace_back(name.begin(), name.end());
    bytes_ += name.size();
    for (const std::uint8_t byte : name) beyondAscii_ += byte >= 0x80;
}

std::string NameCodePageDetector::Detect() const {
    // The tables of the candidates are read only for names that need them.
    if (beyondAscii_ < kLeastBytesBeyondAscii) return kDefaultCodePage;
    const std::vector<Candidate>& candidates = Candidates();
    std::vector<CodePageTable::Character> characters;
    std::vector<double> likelihoods;
    for (const Candidate& candidate : candidates) {
        double likelihood = candidate.prior;
        for (const std::vector<std::uint8_t>& name : names_) {
            candidate.table.Read(name, characters);
            likelihood += NameLogLikelihood(characters, candidate.language);
        }
        likelihoods.push_back(likelihood);
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (likelihoods[i] > likelihoods[best]) best = i;
    }
    if (likelihoods[best] - likelihoods.front() < kEvidenceNeeded) best = 0;
    return candidates[best].table.CodePage();
}

}  // namespace kelvaro::platform
