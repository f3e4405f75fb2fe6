#include "app/entry_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <tuple>

namespace vostrel {
namespace {

// The states whose rows the standard drawing decorates beyond a background
// and one line of text.
constexpr QStyle::State kDecoratedStates = QStyle::State_HasFocus | QStyle::State_Editing;

// Region names a list keeps the laid-out glyphs of; a scan brings one or two.
constexpr qsizetype kKeptRests = 64;

QTextOption OneLineOption(Qt::LayoutDirection direction) {
  QTextOption option;
  option.setWrapMode(QTextOption::ManualWrap);
  option.setTextDirection(direction);
  return option;
}

// The length of the run of ASCII digits that starts `text` and ends at a "|".
qsizetype LeadingNumber(const QString& text) {
  qsizetype length = 0;
  while (length < text.size() && text[length] >= u'0' && text[length] <= u'9') ++length;
  return length > 0 && length < text.size() && text[length] == u'|' ? length : 0;
}

// Every ordered pair of digits, and every digit before a "|".
QString DigitPairs() {
  QString pairs;
  for (char16_t first = u'0'; first <= u'9'; ++first) {
    for (char16_t second = u'0'; second <= u'9'; ++second) {
      pairs += QChar(first);
      pairs += QChar(second);
    }
  }
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
    pairs += QChar(digit);
    pairs += u'|';
  }
  return pairs;
}

}  // namespace

std::optional<EntryDelegate::Shaped> EntryDelegate::LayOut(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.setTextOption(OneLineOption(Qt::LeftToRight));
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return std::nullopt;
  return Shaped{layout.glyphRuns(), line.naturalTextWidth(), line.ascent(), line.descent()};
}

// The digits are drawn one after the other, each with the advance it has
// alone. That holds only where no pair of digits, and no digit before the
// "|", is kerned or joined, and the "|" comes from the digits' font: laid out
// together, every such pair must give the glyphs and places of its parts laid
// out alone.
const EntryDelegate::Digits* EntryDelegate::DigitsOf(const QFont& font) const {
  if (digits_) return digits_->font.isValid() ? &*digits_ : nullptr;
  digits_.emplace();  // an invalid font: no entry is drawn from these digits
  QHash<QChar, std::pair<quint32, qreal>> alone;  // glyph and advance
  QRawFont raw_font;
  for (const QChar c : QStringLiteral("0123456789|")) {
    const std::optional<Shaped> line = LayOut(QString(c), font);
    if (!line || line->runs.size() != 1 || line->runs[0].glyphIndexes().size() != 1) {
      return nullptr;
    }
    if (c == u'0') raw_font = line->runs[0].rawFont();
    if (line->runs[0].rawFont() != raw_font) return nullptr;
    alone.insert(c, {line->runs[0].glyphIndexes()[0], line->width});
  }
  const QString pairs = DigitPairs();
  const std::optional<Shaped> together = LayOut(pairs, font);
  if (!together || together->runs.size() != 1) return nullptr;
  const QList<quint32> glyphs = together->runs[0].glyphIndexes();
  const QList<QPointF> positions = together->runs[0].positions();
  if (glyphs.size() != pairs.size()) return nullptr;
  qreal x = 0;
  for (qsizetype at = 0; at < pairs.size(); ++at) {
    const auto [glyph, advance] = alone.value(pairs[at]);
    if (glyphs[at] != glyph || positions[at].x() != x) return nullptr;
    x += advance;
  }

  Digits& digits = *digits_;
  for (int digit = 0; digit < 10; ++digit) {
    std::tie(digits.glyphs[digit], digits.advances[digit]) = alone.value(QChar(u'0' + digit));
  }
  const std::optional<Shaped> line = LayOut(QStringLiteral("0123456789"), font);
  if (!line) return nullptr;
  digits.ascent = line->ascent;
  digits.descent = line->descent;
  digits.font = raw_font;
  return &digits;
}

const EntryDelegate::Shaped& EntryDelegate::RestOf(const QString& rest, const QFont& font) const {
  if (const auto kept = rests_.constFind(rest); kept != rests_.cend()) return *kept;
  if (rests_.size() >= kKeptRests) rests_.clear();
  // Laid out in vain, a rest is kept without runs, and its entries are not
  // drawn from it.
  return *rests_.insert(rest, LayOut(rest, font).value_or(Shaped{}));
}

// Laid out whole, such an entry's glyphs are those of its digits, each with
// its own advance, followed by those of its rest: only the line's height
// depends on both.
std::optional<EntryDelegate::EntryGlyphs> EntryDelegate::EntryGlyphsOf(const QString& text,
                                                                       const QFont& font,
                                                                       int width) const {
  const qsizetype number = LeadingNumber(text);
  if (number == 0) return std::nullopt;
  if (!(font == shaped_font_)) {
    shaped_font_ = font;
    digits_.reset();
    rests_.clear();
  }
  const Digits* digits = DigitsOf(font);
  if (digits == nullptr) return std::nullopt;
  const Shaped& rest = RestOf(text.sliced(number), font);
  if (rest.runs.isEmpty()) return std::nullopt;

  EntryGlyphs entry;
  entry.rest = &rest;
  entry.ascent = std::max(digits->ascent, rest.ascent);
  QList<quint32> glyphs(number);
  QList<QPointF> positions(number);
  for (qsizetype at = 0; at < number; ++at) {
    const int digit = text[at].unicode() - u'0';
    glyphs[at] = digits->glyphs[digit];
    positions[at] = QPointF(entry.rest_x, entry.ascent);
    entry.rest_x += digits->advances[digit];
  }
  if (entry.rest_x + rest.width > width) return std::nullopt;
  entry.height =
      static_cast<int>(std::ceil(entry.ascent + std::max(digits->descent, rest.descent)));
  entry.number.setRawFont(digits->font);
  entry.number.setGlyphIndexes(glyphs);
  entry.number.setPositions(positions);
  return entry;
}

void EntryDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (option->text.size() > kShownCharacters) option->text.truncate(kShownCharacters);
}

// The standard drawing lays an entry's text out four times: twice to place
// the text, once to see whether it fits and once to draw it. A row of the
// kind a scan brings (plain text on one line that fits, no icon, no check
// box, no focus frame) is drawn here as that drawing does, from glyphs laid
// out before when it is an entry of a scan, else with its text laid out
// once; any other row is left to it.
void EntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QWidget* widget = item.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const bool plain =
      !item.text.isEmpty() && (item.state & kDecoratedStates) == QStyle::State_None &&
      (item.features &
       (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
        QStyleOptionViewItem::WrapText)) == QStyleOptionViewItem::None &&
      item.direction == Qt::LeftToRight &&
      item.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter);
  if (!plain) return QStyledItemDelegate::paint(painter, option, index);

  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect text_rect = item.rect.adjusted(margin, 0, -margin, 0);
  const std::optional<EntryGlyphs> glyphs = EntryGlyphsOf(item.text, item.font, text_rect.width());
  std::optional<QTextLayout> layout;
  if (!glyphs) {
    QTextOption text_option = OneLineOption(item.direction);
    text_option.setAlignment(QStyle::visualAlignment(item.direction, item.displayAlignment));
    layout.emplace(item.text, item.font);
    layout->setTextOption(text_option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
      line.setLineWidth(text_rect.width());
      line.setPosition(QPointF(0, 0));
    }
    const bool one_line = line.isValid() && !layout->createLine().isValid();
    layout->endLayout();
    if (!one_line || line.naturalTextWidth() > text_rect.width()) {
      return QStyledItemDelegate::paint(painter, option, index);  // to be elided
    }
  }

  painter->save();
  painter->setClipRect(item.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
  QPalette::ColorGroup group =
      item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(item.state & QStyle::State_Active)) group = QPalette::Inactive;
  painter->setPen(item.palette.color(
      group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  const QSize text_size =
      glyphs ? QSize(text_rect.width(), glyphs->height) : layout->boundingRect().size().toSize();
  const QRect placed =
      QStyle::alignedRect(Qt::LayoutDirectionAuto, item.displayAlignment, text_size, text_rect);
  if (glyphs) {
    painter->drawGlyphRun(QPointF(text_rect.x(), placed.top()), glyphs->number);
    const QPointF rest_origin(text_rect.x() + glyphs->rest_x,
                              placed.top() + glyphs->ascent - glyphs->rest->ascent);
    for (const QGlyphRun& run : glyphs->rest->runs) painter->drawGlyphRun(rest_origin, run);
  } else {
    layout->draw(painter, QPointF(text_rect.x(), placed.top()));
  }
  painter->restore();
}

}  // namespace vostrel
