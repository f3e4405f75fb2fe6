// How a result list draws its entries: as the standard delegate does, only
// faster for the rows a scan brings, and from no more than an entry's first
// characters.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>
#include <array>
#include <optional>

namespace vostrel {

class EntryDelegate final : public QStyledItemDelegate {
 public:
  // A row paints no more than this many characters of its entry: a row shows
  // a few dozen before it is elided, and laying out a hostile reply's
  // megabyte-long digit run whole would hold the window thread for half a
  // second at every paint. The entry itself stays whole.
  static constexpr qsizetype kShownCharacters = 256;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  // Text laid out once, kept as glyphs: positions from the part's own
  // origin, its baseline at `ascent`.
  struct Shaped {
    QList<QGlyphRun> runs;
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
  };
  // The digits 0 to 9 of one font, each glyph with its advance.
  struct Digits {
    QRawFont font;
    std::array<quint32, 10> glyphs{};
    std::array<qreal, 10> advances{};
    qreal ascent = 0;
    qreal descent = 0;
  };

  // An entry "digits|rest" as glyphs: the digits', then the rest's.
  struct EntryGlyphs {
    QGlyphRun number;
    const Shaped* rest = nullptr;
    qreal rest_x = 0;
    qreal ascent = 0;  // of the whole line
    int height = 0;    // of the whole line, in whole pixels
  };

  // One line of `text` in `font`; none when the font lays out no line.
  static std::optional<Shaped> LayOut(const QString& text, const QFont& font);
  // The glyphs of an entry "digits|rest" no wider than `width`, from the
  // digits and the rest laid out before; none for an entry of another form
  // or one to be elided.
  std::optional<EntryGlyphs> EntryGlyphsOf(const QString& text, const QFont& font, int width) const;
  // Null when drawing the digits one by one, and the rest after them, would
  // place a glyph otherwise than laying the entry out whole.
  const Digits* DigitsOf(const QFont& font) const;
  const Shaped& RestOf(const QString& rest, const QFont& font) const;

  // Every entry of a scan ends in the region's names, and each part of an
  // entry needs the fonts that stand in for the list's own: laying that out
  // again for every row is most of a row's drawing.
  mutable QFont shaped_font_;
  mutable std::optional<Digits> digits_;
  mutable QHash<QString, Shaped> rests_;
};

}  // namespace vostrel
