#pragma once

#include <memory>
#include <string>

namespace kelvaro {

// A text that few records have: one pointer wide while empty, so that a table
// of a million records pays for the text only where there is one.
class RareText {
  public:
    RareText() = default;
    RareText(const RareText& other) { *this = other.str(); }
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& other) {
        if (this != &other) *this = other.str();
        return *this;
    }
    RareText& operator=(RareText&&) noexcept = default;
    RareText& operator=(std::string text) {
        text_ = text.empty() ? nullptr : std::make_unique<const std::string>(std::move(text));
        return *this;
    }
    ~RareText() = default;

    bool empty() const noexcept { return !text_; }
    const std::string& str() const noexcept {
        static const std::string none;
        return text_ ? *text_ : none;
    }
    bool operator==(const RareText& other) const noexcept { return str() == other.str(); }

  private:
    std::unique_ptr<const std::string> text_;
};

}  // namespace kelvaro
