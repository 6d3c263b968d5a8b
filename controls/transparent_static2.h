#pragma once

// A static text that keeps a snapshot of its parent's background under it,
// taken at its first paint, and repaints only itself over that snapshot each
// time its text changes.

#include <QLabel>
#include <QPixmap>

namespace kelvaro {

class CTransparentStatic2 : public QLabel {
    Q_OBJECT
  public:
    explicit CTransparentStatic2(QWidget* parent = nullptr);

    // Sets the text and repaints the control at once.
    void SetWindowText(const QString& text);
    bool HasBackgroundSnapshot() const { return !snapshot_.isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void TakeSnapshot();

    QPixmap snapshot_;
};

}  // namespace kelvaro
