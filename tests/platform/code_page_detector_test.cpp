/*
 * Encodes UTF-8 names into a given code page, feeds the raw bytes to a detector and expects it to
 * name that code page again. The detector sees bytes alone, so one list encoded in several ways
 * tests that the answer comes from the byte patterns. Names that give too little evidence, or
 * none, must yield CP437.
 */
#include "platform/code_page_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/encoded_name.h"

namespace kelvaro::platform {
namespace {

// A new detector per call keeps evidence from one case out of the next. The view given to Add
// points into a string that ends with each turn of the loop.
std::string Detect(const std::vector<std::string>& utf8Names, const std::string& codePage) {
    NameCodePageDetector detector;
    std::vector<std::string> encoded;
    for (const std::string& name : utf8Names) {
        const std::string bytes = test::Encoded(name, codePage);
        detector.Add({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    return detector.Detect();
}

// Names as an archive made on one machine holds them, one list per language.
const std::vector<std::string> kGerman = {"Größe.txt", "Übersicht/Menü.doc", "Bücher/Straße.txt"};
// The capitals Á and Ó do not exist in CP437, which sets these names apart from the German ones.
const std::vector<std::string> kSpanish = {"ÁRBOL/canción.txt", "DIRECCIÓN.doc", "Año/Éxito.txt"};
const std::vector<std::string> kPolish = {"źródło.txt", "Zażółć gęślą jaźń.doc",
                                          "Dokumenty/Umowa ślubna.txt"};
const std::vector<std::string> kCzech = {"Příliš žluťoučký kůň.txt", "Účty/řízení.xls"};
const std::vector<std::string> kRussian = {"ПРИВЕТ.TXT", "Отчет за май.doc",
                                           "фото/лето на даче.jpg"};
// Upper case only, as DOS wrote them: KOI8-R's capitals fall where
// ISO-8859-7 has Greek small letters of the same sounds.
const std::vector<std::string> kRussianDos = {"ОТЧЕТ1.DOC", "СЧЕТ.XLS", "ПИСЬМО.TXT"};
const std::vector<std::string> kJapanese = {"表だよ/一覧表.txt", "資料.xls", "データ/写真.jpg"};
// CP932 writes these characters as single bytes, so the two-byte patterns of the other Japanese
// list are missing here.
const std::vector<std::string> kHalfwidthKatakana = {"ﾃﾞｰﾀ.TXT", "ｼｮﾘ.DOC", "ﾌｧｲﾙ.TXT"};
const std::vector<std::string> kSimplified = {"文件/报告.doc", "中文名称.txt", "照片/北京.jpg"};
// Close in meaning to the simplified list, but in other characters and another two-byte encoding.
const std::vector<std::string> kTraditional = {"檔案/報告.doc", "中文名稱.txt", "照片/臺北.jpg"};
const std::vector<std::string> kKorean = {"문서/보고서.hwp", "사진.jpg", "한글 파일.txt"};
const std::vector<std::string> kGreek = {"Έγγραφα/αρχείο.txt", "Φωτογραφίες.jpg"};

TEST(NameCodePageDetector, TellsTheCodePageOfAnArchivesNames) {
    // The lists are held by reference, which works because they live for the whole program. The
    // Russian list comes back under four encodings, so its language alone does not settle the
    // answer.
    const struct {
        const std::vector<std::string>& names;
        std::string codePage;
    } cases[] = {
        {kGerman, "CP437"},
        {kSpanish, "CP850"},
        {kPolish, "CP852"},
        {kCzech, "CP852"},
        {kRussian, "CP866"},
        {kRussian, "CP1251"},
        {kRussian, "KOI8-R"},
        {kRussian, "ISO-8859-5"},
        {kRussianDos, "CP866"},
        {kRussianDos, "CP1251"},
        {kRussianDos, "KOI8-R"},
        {kJapanese, "CP932"},
        {kHalfwidthKatakana, "CP932"},
        {kSimplified, "CP936"},
        {kKorean, "CP949"},
        {kTraditional, "CP950"},
        {kGerman, "ISO-8859-1"},
        {kPolish, "ISO-8859-2"},
        {kCzech, "ISO-8859-2"},
        {kGreek, "ISO-8859-7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Detect(c.names, c.codePage), c.codePage) << c.names.front();
    }
}

TEST(NameCodePageDetector, KeepsCp437WhenTheNamesSayTooLittle) {
    // Each name is encoded in a page other than CP437, yet the fallback is expected. "é" becomes
    // the single byte 0xE9, which CP437 reads as "Θ".
    const struct {
        std::string name;
        std::string codePage;
    } cases[] = {
        {"表.txt", "CP932"},  // one ideograph: two bytes that read as well as "ò\\" in CP437
        {"Žádost.doc", "ISO-8859-2"},
        {"é", "ISO-8859-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Detect({c.name}, c.codePage), "CP437") << c.name;
    // No name was added at all, and the answer is still a usable code page.
    EXPECT_EQ(NameCodePageDetector().Detect(), "CP437");
}

}  // namespace
}  // namespace kelvaro::platform
