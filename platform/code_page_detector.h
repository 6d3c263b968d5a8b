#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelvaro::platform {

// Tells which legacy code page the names of one archive were written in:
// names that are neither marked nor valid UTF-8 are text of the code page of
// the machine that made the archive, and all the names of one archive come
// from one machine, so they are judged together. The candidates are the code
// pages ZIP tools of DOS, Windows and older Unix wrote: CP437, CP850, CP852,
// CP866, CP1251, KOI8-R, CP932, CP936, CP949, CP950 and ISO-8859-1, -2, -5
// and -7. Each reads the names as text of its language (NameLogLikelihood);
// the one that reads them most likely wins, provided it does so clearly
// better than CP437, the ZIP format's own, which is kept otherwise: a few
// short names say too little to leave it, and a single byte beyond ASCII
// could be a letter of almost any of them. Safe for use by several threads.
class NameCodePageDetector {
  public:
    // Adds the bytes of one name. Only the first names are looked at: a few
    // thousand tell as much as a hundred thousand.
    void Add(std::span<const std::uint8_t> name);
    // The iconv name of the code page of the names added; CP437 when there
    // are none or the evidence is weak.
    std::string Detect() const;

  private:
    std::vector<std::vector<std::uint8_t>> names_;
    std::size_t bytes_ = 0;
    std::size_t beyondAscii_ = 0;
};

}  // namespace kelvaro::platform
