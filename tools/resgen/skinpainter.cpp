/*
 * Paints the bitmap of one skin recipe as a horizontal strip of frames, using flat fills,
 * gradients and vector shapes. PaintBitmap resolves the accent colour, creates the image and calls
 * PaintFrame for each frame, except for track strips, which it paints as one bar. PaintFrame picks
 * the face painter by the recipe's kind, then lays a pictogram over it from a table that maps
 * names to drawing functions. The frame number decides the state (normal, selected, hover,
 * disabled), which sets face and ink. Face painters work on whole pixels, so antialiasing is
 * switched on only around pictograms. Failures return false with a message in error.
 */
#include "skinpainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace resgen
{
namespace
{
// The palette. Magenta (255, 0, 255) is the colour key and only ever marks holes outside a window's shape.
const QColor kKey(255, 0, 255);
const QColor kChromeTop(0x2A, 0x38, 0x50);
const QColor kChromeBottom(0x1E, 0x28, 0x38);
const QColor kChromeEdge(0x4A, 0x5E, 0x80);
const QColor kChromeDark(0x12, 0x18, 0x22);
const QColor kContent(0xE6, 0xEB, 0xF1);
const QColor kField(0xF5, 0xF8, 0xFB);
const QColor kHairline(0xB8, 0xC2, 0xCE);
const QColor kCommandTop(0x3A, 0x6E, 0xA5);
const QColor kCommandBottom(0x27, 0x4E, 0x78);
// The disabled faces of captioned buttons: dark enough for the light grey captions the dialogs give them.
const QColor kCommandDisabledFace(0x2D, 0x30, 0x36);
const QColor kMenuDisabled(0x60, 0x68, 0x74);
// The marked calendar cell of look=dark: dark enough for its red hover caption as for its white one.
const QColor kCellMarkedDark(0x0C, 0x11, 0x1C);
const QColor kCyan(0x00, 0xD2, 0xE6);
const QColor kRed(0xE0, 0x3C, 0x32);
const QColor kGreen(0x3C, 0xB4, 0x5A);
const QColor kLightCyan(216, 241, 251);
const QColor kWhite(255, 255, 255);
// Also works as a signal: the "record" pictogram compares its ink with this colour to find out
// whether it is disabled, so no other state's ink may share the value.
const QColor kInkDisabled(0x6C, 0x77, 0x86);
const QColor kVideo(0x0A, 0x0C, 0x10);

// Linear blend: t = 0 gives a, t = 1 gives b. t must stay between 0 and 1 to keep the channels in
// range. The added 0.5 rounds to the nearest integer: red 42 towards 255 at t = 0.25 is 95.25,
// which becomes 95.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5),
                  int(a.green() + (b.green() - a.green()) * t + 0.5),
                  int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

// Leaves c untouched for an unknown name; PaintBitmap turns the false into an error message.
bool AccentOf(const std::string& name, QColor& c)
{
    if (name == "cyan")
        c = kCyan;
    else if (name == "red")
        c = kRed;
    else if (name == "green")
        c = kGreen;
    else
        return false;
    return true;
}

// The look of one frame of a strip: frames 0-3 normal, selected, hover, disabled; 4-7 the same states of the
// second look (a latched function, lit in the accent colour).
struct FrameState
{
    int state; // 0 normal, 1 selected, 2 hover, 3 disabled
    bool alt;
};

// Frame 1 is selected in the first look, frame 5 is selected in the second. From frame 8 on the
// second look repeats, since alt stays true and the state goes on cycling through four values.
FrameState StateOf(int frame)
{
    return {frame % 4, frame >= 4};
}

void VerticalGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    // The gradient spans the height of r itself, so the same two colours give different rows at a
    // different height. A part of a larger gradient therefore can't be had by painting a smaller
    // rectangle; see the within option of PaintChrome.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// A raised button face with a 1-pixel dark border, a light top line and the state's ring.
void ButtonFace(QPainter& p, const QRect& r, QColor top, QColor bottom, const FrameState& s, bool flat)
{
    // The whole rectangle is filled dark first; painting the face one pixel further in leaves that
    // dark rim standing as the border.
    p.fillRect(r, kChromeDark);
    QRect inner = r.adjusted(1, 1, -1, -1);
    if (flat)
        p.fillRect(inner, Mix(top, bottom, 0.5));
    else
        VerticalGradient(p, inner, top, bottom);
    // The light top and left lines make the face look raised, so a selected or flat face goes
    // without them.
    if (!flat && s.state != 1)
    {
        p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), Mix(top, kWhite, 0.25));
        p.fillRect(QRect(inner.left(), inner.top(), 1, inner.height()), Mix(top, kWhite, 0.12));
    }
    if (s.state == 1)
    {
        p.setPen(QPen(kCyan, 1));
        p.setBrush(Qt::NoBrush);
        // With a 1-pixel pen drawRect covers one pixel more than the rectangle's width and height.
        // Taking one off right and bottom keeps the ring inside the face, off the dark border.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

// ---- pictograms: vector shapes at the frame's size, 2-pixel strokes ----

using PictoFn = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// A centred square whose side is a fraction of the shorter side, so pictograms keep their
// proportions in wide frames. For a 40 x 24 frame and 0.5 the side is 12 and the corner lies at
// (14, 6).
QRectF Square(const QRectF& r, double fraction)
{
    double side = std::min(r.width(), r.height()) * fraction;
    return QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
}

// Stroke and Fill each set both pen and brush, so whichever was called last decides how the next
// shape is drawn. Helpers such as Arrow and Magnifier call them too and leave their setting
// behind.
void Stroke(QPainter& p, const QColor& ink, double width = 2.0)
{
    p.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// Without a pen the shape covers exactly its own outline and isn't widened by a stroke.
void Fill(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
}

// The tip sits at half height on the side it points to. Pen and brush come from the caller, so
// Fill has to be called before.
void Triangle(QPainter& p, const QRectF& b, bool right)
{
    QPolygonF t;
    if (right)
        t << b.topLeft() << QPointF(b.right(), b.center().y()) << b.bottomLeft();
    else
        t << b.topRight() << QPointF(b.left(), b.center().y()) << b.bottomRight();
    p.drawPolygon(t);
}

// The vertical counterpart of Triangle, also drawn with the caller's pen and brush. y grows
// downwards, so the downward tip lies at b.bottom().
void TriangleV(QPainter& p, const QRectF& b, bool down)
{
    QPolygonF t;
    if (down)
        t << b.topLeft() << b.topRight() << QPointF(b.center().x(), b.bottom());
    else
        t << b.bottomLeft() << b.bottomRight() << QPointF(b.center().x(), b.top());
    p.drawPolygon(t);
}

// Split layouts as grids on a 12 x 12 unit square: each cell is {x, y, w, h} in units.
const std::map<int, std::vector<QRect>>& Layouts()
{
    // Built once on first use and then shared. The cells of each layout cover the 12 x 12 square
    // completely and without overlap, which a new layout must keep up for SplitGrid to draw a
    // closed picture.
    static const std::map<int, std::vector<QRect>> layouts = []
    {
        std::map<int, std::vector<QRect>> m;
        auto grid = [](int n)
        {
            std::vector<QRect> cells;
            // The division must be exact: 1, 2, 3 and 4 give cells of 12, 6, 4 and 3 units. A grid
            // of 5 would give 2 and leave a strip of two units uncovered.
            int s = 12 / n;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    cells.emplace_back(x * s, y * s, s, s);
            return cells;
        };
        m[1] = grid(1);
        m[4] = grid(2);
        m[9] = grid(3);
        m[16] = grid(4);
        // One cell of 8 x 8 with five of 4 x 4 around its right and lower sides: 64 + 5 * 16 = 144
        // units, the full square.
        m[6] = {{0, 0, 8, 8}, {8, 0, 4, 4}, {8, 4, 4, 4}, {0, 8, 4, 4}, {4, 8, 4, 4}, {8, 8, 4, 4}};
        // Three quarters of 6 x 6 and the fourth split into four of 3 x 3: 3 * 36 + 4 * 9 = 144.
        m[7] = {{0, 0, 6, 6}, {6, 0, 6, 6}, {0, 6, 6, 6}, {6, 6, 3, 3},
                {9, 6, 3, 3}, {6, 9, 3, 3}, {9, 9, 3, 3}};
        // One cell of 9 x 9 and seven of 3 x 3 along the right and lower sides: 81 + 63 = 144.
        m[8] = {{0, 0, 9, 9}, {9, 0, 3, 3}, {9, 3, 3, 3}, {9, 6, 3, 3},
                {0, 9, 3, 3}, {3, 9, 3, 3}, {6, 9, 3, 3}, {9, 9, 3, 3}};
        // Two cells of 6 x 6 fill the upper half; the loops add two rows of four 3 x 3 cells in
        // the lower half, which makes ten.
        m[10] = {{0, 0, 6, 6}, {6, 0, 6, 6}};
        for (int y = 6; y < 12; y += 3)
            for (int x = 0; x < 12; x += 3)
                m[10].emplace_back(x, y, 3, 3);
        // A 6 x 6 cell in the centre comes first. The loops walk a 4 x 4 raster of small cells and
        // leave out the four under the centre, so 12 are added to the one.
        m[13] = {{3, 3, 6, 6}};
        for (int y = 0; y < 12; y += 3)
            for (int x = 0; x < 12; x += 3)
                if (!(x >= 3 && x < 9 && y >= 3 && y < 9))
                    m[13].emplace_back(x, y, 3, 3);
        return m;
    }();
    return layouts;
}

void SplitGrid(QPainter& p, const QRectF& r, const QColor& ink, int cells)
{
    // cells must be a key of Layouts(), because at() throws std::out_of_range otherwise. The loop
    // that registers the "split" pictograms names just the counts that have a layout.
    QRectF b = Square(r, 0.62);
    double unit = b.width() / 12.0;
    // Each cell gives up half the gap on every side, so two neighbours end up a full gap apart.
    // Layouts with nine or more cells take a narrower gap, as their cells are smaller.
    double gap = cells >= 9 ? 1.0 : 1.5;
    Fill(p, ink);
    for (const QRect& c : Layouts().at(cells))
    {
        QRectF cell(b.left() + c.x() * unit, b.top() + c.y() * unit, c.width() * unit, c.height() * unit);
        p.drawRect(cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2));
    }
}

// Numerals as seven-segment strokes: the channel buttons carry their number as a shape, not as text.
void SegmentDigit(QPainter& p, const QRectF& b, int digit)
{
    // Bit i of a digit's entry switches on seg[i] below, so the order of the bits and the order of
    // the segments must be changed together. digit must be 0 to 9, as it is used as an index
    // unchecked.
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // The six corner points of the figure: a and c on top, m1 and m2 at half height, d and e at
    // the bottom, left before right in each pair. The segments are lines between them.
    const QPointF a = b.topLeft(), c = b.topRight(), m1(b.left(), b.center().y()),
                  m2(b.right(), b.center().y()), d = b.bottomLeft(), e = b.bottomRight();
    const QLineF seg[7] = {{a, c}, {c, m2}, {m2, e}, {d, e}, {m1, d}, {a, m1}, {m1, m2}};
    for (int i = 0; i < 7; ++i)
        if (kSegments[digit] & (1 << i))
            p.drawLine(seg[i]);
}

// n must not be negative, since the minus sign would become an index outside the segment table.
// The pictogram table registers 0 to 99.
void Number(QPainter& p, const QRectF& r, const QColor& ink, int n)
{
    Stroke(p, ink, 2.0);
    std::string digits = std::to_string(n);
    double h = r.height() * 0.42, w = h * 0.5, gap = w * 0.55;
    // A "1" is only its right-hand stroke, so it takes no width of its own and the number stays centred.
    auto widthOf = [w](char ch) { return ch == '1' ? 0.0 : w; };
    // In a frame 40 high, h is 16.8, w is 8.4 and gap is 4.62. "10" then measures 4.62 + 0 + 8.4 =
    // 13.02, and x starts half of that left of the centre.
    double total = (digits.size() - 1) * gap;
    for (char ch : digits)
        total += widthOf(ch);
    double x = r.center().x() - total / 2, y = r.center().y() - h / 2;
    // A digit's box ends at x + widthOf(ch). For a "1", with width 0, the box reaches back to the
    // left of x, so its right-hand stroke lands exactly on x.
    for (char ch : digits)
    {
        // Whole-pixel corners keep the 2-pixel strokes crisp.
        SegmentDigit(p, QRectF(std::round(x + widthOf(ch) - w), std::round(y), std::round(w), std::round(h)),
                     ch - '0');
        x += widthOf(ch) + gap;
    }
}

void Speaker(QPainter& p, const QRectF& r, const QColor& ink, bool muted)
{
    QRectF b = Square(r, 0.6);
    // Coordinates below are tenths of the square, so the speaker scales with the frame while the
    // stroke width stays fixed.
    double u = b.width() / 10.0;
    Fill(p, ink);
    QPolygonF body;
    // The outline runs clockwise from the upper left: a narrow back part, then the cone widening
    // to the right up to half the square. The other half is left for the cross or the waves.
    body << QPointF(b.left(), b.top() + 3.5 * u) << QPointF(b.left() + 2.5 * u, b.top() + 3.5 * u)
         << QPointF(b.left() + 5 * u, b.top() + 1 * u) << QPointF(b.left() + 5 * u, b.top() + 9 * u)
         << QPointF(b.left() + 2.5 * u, b.top() + 6.5 * u) << QPointF(b.left(), b.top() + 6.5 * u);
    p.drawPolygon(body);
    Stroke(p, ink, 1.6);
    // The cross takes the place of the sound waves, so the function returns before the arcs.
    if (muted)
    {
        p.drawLine(QPointF(b.left() + 6.5 * u, b.top() + 3.5 * u),
                   QPointF(b.left() + 9.5 * u, b.top() + 6.5 * u));
        p.drawLine(QPointF(b.left() + 9.5 * u, b.top() + 3.5 * u),
                   QPointF(b.left() + 6.5 * u, b.top() + 6.5 * u));
        return;
    }
    // Qt counts arc angles in sixteenths of a degree, with 0 at three o'clock and positive values
    // counter-clockwise. Starting at -50 degrees and sweeping 100 gives a wave that opens
    // symmetrically to the right.
    p.drawArc(QRectF(b.left() + 3 * u, b.top() + 3 * u, 4 * u, 4 * u), -50 * 16, 100 * 16);
    p.drawArc(QRectF(b.left() + 2 * u, b.top() + 1 * u, 8 * u, 8 * u), -50 * 16, 100 * 16);
}

void Magnifier(QPainter& p, const QRectF& b, const QColor& ink)
{
    Stroke(p, ink, 2.0);
    // The lens takes 62 percent of the box; "zoom" repeats this figure to place its plus sign, so
    // both have to change together.
    QRectF lens(b.left(), b.top(), b.width() * 0.62, b.height() * 0.62);
    p.drawEllipse(lens);
    // The handle starts slightly inside the corner of the lens's bounding box, close to where the
    // diagonal meets the circle, so that it touches the ring. The pen set here stays active for
    // the caller.
    p.drawLine(QPointF(lens.right() - lens.width() * 0.12, lens.bottom() - lens.height() * 0.12),
               b.bottomRight());
}

void Badge(QPainter& p, const QRectF& r, const QColor& ink, const std::string& badge)
{
    // A small mark in the lower right corner telling the remote (network) and the local (disk) look apart.
    QRectF b = Square(r, 0.7);
    // The mark takes 34 percent of the square and shares its lower right corner. With a square
    // side of 28 that is a box of about 9.5 pixels.
    QRectF m(b.right() - b.width() * 0.34, b.bottom() - b.height() * 0.34, b.width() * 0.34,
             b.height() * 0.34);
    // A name other than "net" or "disk" draws nothing and reports nothing.
    if (badge == "net")
    {
        Stroke(p, ink, 1.4);
        p.drawEllipse(m);
        p.drawLine(QPointF(m.left(), m.center().y()), QPointF(m.right(), m.center().y()));
        // The narrow ellipse inside the circle acts as a meridian and, with the horizontal line,
        // turns the ring into a globe.
        p.drawEllipse(QRectF(m.center().x() - m.width() * 0.2, m.top(), m.width() * 0.4, m.height()));
    }
    else if (badge == "disk")
    {
        Fill(p, ink);
        p.drawRoundedRect(m.adjusted(0, m.height() * 0.2, 0, -m.height() * 0.2), 1.5, 1.5);
    }
}

void Gear(QPainter& p, const QRectF& b, const QColor& ink)
{
    Fill(p, ink);
    QPointF c = b.center();
    double ro = b.width() / 2, ri = ro * 0.72;
    QPolygonF teeth;
    // Sixteen steps of 22.5 degrees alternate between the outer and the inner radius, which gives
    // eight teeth. Each step adds two points, 0.18 radians to either side of its angle, so teeth
    // and gaps get flat ends instead of spikes.
    for (int i = 0; i < 16; ++i)
    {
        double a0 = i * M_PI / 8.0, rr = (i % 2 == 0) ? ro : ri;
        teeth << QPointF(c.x() + rr * std::cos(a0 - 0.18), c.y() + rr * std::sin(a0 - 0.18))
              << QPointF(c.x() + rr * std::cos(a0 + 0.18), c.y() + rr * std::sin(a0 + 0.18));
    }
    QPainterPath path;
    path.addPolygon(teeth);
    path.closeSubpath();
    // The hole is cut out of the path rather than painted over, so the gradient of the button
    // shows through the hub.
    QPainterPath hole;
    hole.addEllipse(c, ro * 0.3, ro * 0.3);
    p.drawPath(path.subtracted(hole));
}

void Arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& ink)
{
    Stroke(p, ink, 2.0);
    p.drawLine(from, to);
    // The line runs from the tip back to the tail, so its angle is the direction in which the two
    // barbs must lean, 35 degrees to either side.
    QLineF l(to, from);
    // The head is at most 5 pixels and shrinks on short arrows: at a length of 8 it is 3.6, so
    // that the barbs don't cover the shaft.
    double head = std::min(5.0, l.length() * 0.45);
    // fromPolar gives a line that starts at the origin; moving it by the tip's coordinates
    // attaches the barb there.
    QLineF h1 = QLineF::fromPolar(head, l.angle() + 35).translated(to);
    QLineF h2 = QLineF::fromPolar(head, l.angle() - 35).translated(to);
    p.drawLine(h1);
    p.drawLine(h2);
}

// The names a recipe may use for its pictogram, each with the function that draws it. A function
// gets the whole frame as r and the ink of the state, and must set pen and brush itself. It may
// leave them changed, because DrawPictogram restores the painter.
const std::map<std::string, PictoFn>& Pictograms()
{
    static const std::map<std::string, PictoFn> table = []
    {
        std::map<std::string, PictoFn> m;
        m["play"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            // Taking 15 percent off the left moves the triangle's bounding box to the right;
            // "reverse" does the same mirrored.
            Triangle(p, b.adjusted(b.width() * 0.15, 0, 0, 0), true);
        };
        m["reverse"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            Triangle(p, b.adjusted(0, 0, -b.width() * 0.15, 0), false);
        };
        m["pause"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            // Two bars of 30 percent with 10 percent of margin outside leave a gap of 20 percent
            // between them.
            double w = b.width() * 0.3;
            p.drawRect(QRectF(b.left() + b.width() * 0.1, b.top(), w, b.height()));
            p.drawRect(QRectF(b.right() - b.width() * 0.1 - w, b.top(), w, b.height()));
        };
        m["stop"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            p.drawRect(Square(r, 0.42));
        };
        m["record"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // Red while usable; the disabled look keeps the grey ink.
            Fill(p, ink == kInkDisabled ? ink : kRed);
            p.drawEllipse(Square(r, 0.5));
            // The rim is drawn in the ink of the state, so the red disc still changes visibly
            // between normal, selected and hover.
            Stroke(p, ink, 1.0);
            p.drawEllipse(Square(r, 0.5));
        };
        m["section"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // A span between two brackets: the start and end marks of a section of the recording.
            QRectF b = Square(r, 0.56);
            // The short horizontal ends of the brackets. The bar between them starts 1.6 lips from
            // either side, so it is 1 - 3.2 * 0.18 = 0.424 of the square wide and stays clear of
            // both.
            double lip = b.width() * 0.18;
            Stroke(p, ink);
            p.drawPolyline(QPolygonF({QPointF(b.left() + lip, b.top()), b.topLeft(), b.bottomLeft(),
                                      QPointF(b.left() + lip, b.bottom())}));
            p.drawPolyline(QPolygonF({QPointF(b.right() - lip, b.top()), b.topRight(), b.bottomRight(),
                                      QPointF(b.right() - lip, b.bottom())}));
            Fill(p, ink);
            p.drawRect(QRectF(b.left() + lip * 1.6, b.center().y() - 1.5, b.width() - lip * 3.2, 3));
        };
        m["stepfwd"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            // The triangle takes 70 percent of the width and the bar the last 20, which leaves a
            // gap of 10. "stepback" mirrors this.
            Triangle(p, QRectF(b.left(), b.top(), b.width() * 0.7, b.height()), true);
            p.drawRect(QRectF(b.right() - b.width() * 0.2, b.top(), b.width() * 0.2, b.height()));
        };
        m["stepback"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            p.drawRect(QRectF(b.left(), b.top(), b.width() * 0.2, b.height()));
            Triangle(p, QRectF(b.left() + b.width() * 0.3, b.top(), b.width() * 0.7, b.height()), false);
        };
        m["fastfwd"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            // The box grows to 1.3 times the square's width, so that each of the two triangles,
            // half as wide as the box, isn't squeezed too narrow.
            b.adjust(-b.width() * 0.15, 0, b.width() * 0.15, 0);
            Triangle(p, QRectF(b.left(), b.top(), b.width() / 2, b.height()), true);
            Triangle(p, QRectF(b.center().x(), b.top(), b.width() / 2, b.height()), true);
        };
        m["rewind"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            b.adjust(-b.width() * 0.15, 0, b.width() * 0.15, 0);
            Triangle(p, QRectF(b.left(), b.top(), b.width() / 2, b.height()), false);
            Triangle(p, QRectF(b.center().x(), b.top(), b.width() / 2, b.height()), false);
        };
        // A step to the next or previous mark (an event): the double triangle run up to a bar.
        m["skipfwd"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            b.adjust(-b.width() * 0.25, 0, b.width() * 0.25, 0);
            // The box is 1.5 times as wide as the square. Two triangles of 40 percent end at 80,
            // and the bar starts at 85, so a gap of 5 percent remains.
            const double half = b.width() * 0.4;
            Triangle(p, QRectF(b.left(), b.top(), half, b.height()), true);
            Triangle(p, QRectF(b.left() + half, b.top(), half, b.height()), true);
            p.drawRect(QRectF(b.right() - b.width() * 0.15, b.top(), b.width() * 0.15, b.height()));
        };
        m["skipback"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            QRectF b = Square(r, 0.5);
            b.adjust(-b.width() * 0.25, 0, b.width() * 0.25, 0);
            const double half = b.width() * 0.4;
            p.drawRect(QRectF(b.left(), b.top(), b.width() * 0.15, b.height()));
            // Measured from the right edge, to mirror "skipfwd": the triangles start at 20 percent
            // and the bar ends at 15.
            Triangle(p, QRectF(b.right() - 2 * half, b.top(), half, b.height()), false);
            Triangle(p, QRectF(b.right() - half, b.top(), half, b.height()), false);
        };
        // n is captured by value, because the stored functions are called long after the loop
        // variable is gone. A count added here needs an entry in Layouts() first.
        for (int n : {1, 4, 6, 7, 8, 9, 10, 13, 16})
            m["split" + std::to_string(n)] = [n](QPainter& p, const QRectF& r, const QColor& ink)
            { SplitGrid(p, r, ink, n); };
        // Adds a hundred entries, "num0" to "num99", without leading zeros: channel 7 is "num7",
        // and "num07" is unknown.
        for (int n = 0; n <= 99; ++n)
            m["num" + std::to_string(n)] = [n](QPainter& p, const QRectF& r, const QColor& ink)
            { Number(p, r, ink, n); };
        m["speaker"] = [](QPainter& p, const QRectF& r, const QColor& ink) { Speaker(p, r, ink, false); };
        m["speakeroff"] = [](QPainter& p, const QRectF& r, const QColor& ink) { Speaker(p, r, ink, true); };
        m["mic"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.6);
            double u = b.width() / 10.0;
            Fill(p, ink);
            p.drawRoundedRect(QRectF(b.left() + 3.5 * u, b.top(), 3 * u, 6 * u), 1.5 * u, 1.5 * u);
            Stroke(p, ink, 1.6);
            // The lower half of an ellipse, from 180 degrees through the bottom to 360. Its lowest
            // point is at 2 + 5.5 = 7.5 units, which is where the stem below starts.
            p.drawArc(QRectF(b.left() + 2 * u, b.top() + 2 * u, 6 * u, 5.5 * u), 180 * 16, 180 * 16);
            p.drawLine(QPointF(b.center().x(), b.top() + 7.5 * u), QPointF(b.center().x(), b.bottom()));
        };
        m["min"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Stroke(p, ink, 2.0);
            p.drawLine(QPointF(r.left() + r.width() * 0.28, r.bottom() - r.height() * 0.32),
                       QPointF(r.right() - r.width() * 0.28, r.bottom() - r.height() * 0.32));
        };
        m["max"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Stroke(p, ink, 1.0);
            QRectF b = Square(r, 0.6);
            p.drawRect(b);
            // A second, 2-pixel line over the top side of the thin frame makes it read as a window
            // with a title bar.
            p.fillRect(QRectF(b.left(), b.top(), b.width(), 2), ink);
        };
        m["close"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Stroke(p, ink, 2.0);
            QRectF b = Square(r, 0.42);
            p.drawLine(b.topLeft(), b.bottomRight());
            p.drawLine(b.topRight(), b.bottomLeft());
        };
        m["full"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Stroke(p, ink, 2.0);
            QRectF b = Square(r, 0.55);
            double k = b.width() * 0.32;
            for (QPointF c : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
            {
                // The signs point from each corner towards the centre, so one loop body draws all
                // four corner brackets with their arms running inwards.
                double sx = c.x() < b.center().x() ? 1 : -1, sy = c.y() < b.center().y() ? 1 : -1;
                p.drawLine(c, c + QPointF(sx * k, 0));
                p.drawLine(c, c + QPointF(0, sy * k));
            }
        };
        m["live"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.6);
            Fill(p, ink);
            p.drawRoundedRect(
                QRectF(b.left(), b.top() + b.height() * 0.25, b.width() * 0.68, b.height() * 0.5), 2, 2);
            QPolygonF lens;
            lens << QPointF(b.left() + b.width() * 0.72, b.center().y())
                 << QPointF(b.right(), b.top() + b.height() * 0.25)
                 << QPointF(b.right(), b.bottom() - b.height() * 0.25);
            p.drawPolygon(lens);
        };
        m["osd"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.6);
            Stroke(p, ink, 1.5);
            p.drawRect(b);
            Fill(p, ink);
            p.drawRect(QRectF(b.left() + 3, b.top() + 3, b.width() * 0.45, 2));
            p.drawRect(QRectF(b.right() - 3 - b.width() * 0.3, b.bottom() - 5, b.width() * 0.3, 2));
        };
        m["arrange"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.6);
            double s = b.width() * 0.4;
            Fill(p, ink);
            // The filled squares have to be drawn before the arrows: Arrow calls Stroke, which
            // takes the fill brush away.
            p.drawRect(QRectF(b.left(), b.top(), s, s));
            p.drawRect(QRectF(b.right() - s, b.bottom() - s, s, s));
            Arrow(p, QPointF(b.right() - s * 0.6, b.top() + s * 0.3),
                  QPointF(b.right() - s * 0.6, b.top() + s * 1.3), ink);
            Arrow(p, QPointF(b.left() + s * 0.6, b.bottom() - s * 0.3),
                  QPointF(b.left() + s * 0.6, b.bottom() - s * 1.3), ink);
        };
        auto tray = [](QPainter& p, const QRectF& b, const QColor& ink)
        {
            Stroke(p, ink, 2.0);
            QPolygonF t;
            t << QPointF(b.left(), b.bottom() - b.height() * 0.3) << b.bottomLeft() << b.bottomRight()
              << QPointF(b.right(), b.bottom() - b.height() * 0.3);
            p.drawPolyline(t);
        };
        // tray is a local of this initializer, so the stored function needs its own copy; a
        // reference would dangle once the table is built.
        m["save"] = [tray](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.56);
            tray(p, b, ink);
            // The arrow's head is at its second point: here it points down into the tray, while
            // "load" swaps the points and has it rise out of it.
            Arrow(p, QPointF(b.center().x(), b.top()), QPointF(b.center().x(), b.bottom() - b.height() * 0.2),
                  ink);
        };
        m["load"] = [tray](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.56);
            tray(p, b, ink);
            Arrow(p, QPointF(b.center().x(), b.bottom() - b.height() * 0.2), QPointF(b.center().x(), b.top()),
                  ink);
        };
        m["upgrade"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.56);
            Fill(p, ink);
            p.drawRect(QRectF(b.left(), b.bottom() - 3, b.width(), 3));
            Arrow(p, QPointF(b.center().x(), b.bottom() - 5), QPointF(b.center().x(), b.top()), ink);
        };
        m["up"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            // Taking 3 pixels off top and bottom makes the triangle flatter than it is wide. In a
            // frame 24 high the square is 10.8 and the triangle 4.8 high. The margin is fixed, so
            // the square's side has to exceed 6 pixels.
            TriangleV(p, Square(r, 0.45).adjusted(0, 3, 0, -3), false);
        };
        m["down"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            TriangleV(p, Square(r, 0.45).adjusted(0, 3, 0, -3), true);
        };
        m["left"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            Triangle(p, Square(r, 0.45).adjusted(3, 0, -3, 0), false);
        };
        m["right"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Fill(p, ink);
            Triangle(p, Square(r, 0.45).adjusted(3, 0, -3, 0), true);
        };
        m["connect"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // Two linked rings: the link to the recorder.
            QRectF b = Square(r, 0.55);
            Stroke(p, ink, 2.0);
            double s = b.width() * 0.55;
            // Each ring is 55 percent of the width and starts from its own side, so the two
            // overlap by 10 percent in the middle.
            p.drawEllipse(QRectF(b.left(), b.center().y() - s / 2, s, s));
            p.drawEllipse(QRectF(b.right() - s, b.center().y() - s / 2, s, s));
        };
        m["rsearch"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // Moving the lens 6 percent up and left makes room for the badge in the lower right
            // corner. The other searches and setups with a badge use the same shift, so these
            // symbols line up.
            Magnifier(p, Square(r, 0.5).translated(-r.width() * 0.06, -r.height() * 0.06), ink);
            Badge(p, r, ink, "net");
        };
        m["lsearch"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Magnifier(p, Square(r, 0.5).translated(-r.width() * 0.06, -r.height() * 0.06), ink);
            Badge(p, r, ink, "disk");
        };
        m["rsetup"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Gear(p, Square(r, 0.5).translated(-r.width() * 0.06, -r.height() * 0.06), ink);
            Badge(p, r, ink, "net");
        };
        m["lsetup"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Gear(p, Square(r, 0.5).translated(-r.width() * 0.06, -r.height() * 0.06), ink);
            Badge(p, r, ink, "disk");
        };
        m["setup"] = [](QPainter& p, const QRectF& r, const QColor& ink) { Gear(p, Square(r, 0.55), ink); };
        m["pan"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.6);
            QPointF c = b.center();
            Arrow(p, c, QPointF(c.x(), b.top()), ink);
            Arrow(p, c, QPointF(c.x(), b.bottom()), ink);
            Arrow(p, c, QPointF(b.left(), c.y()), ink);
            Arrow(p, c, QPointF(b.right(), c.y()), ink);
        };
        m["zoom"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.55);
            Magnifier(p, b, ink);
            // Rebuilds the lens rectangle of Magnifier to find its centre. The plus sign is drawn
            // with the pen that Magnifier has left set.
            QRectF lens(b.left(), b.top(), b.width() * 0.62, b.height() * 0.62);
            QPointF c = lens.center();
            double k = lens.width() * 0.25;
            p.drawLine(c - QPointF(k, 0), c + QPointF(k, 0));
            p.drawLine(c - QPointF(0, k), c + QPointF(0, k));
        };
        m["power"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.5);
            Stroke(p, ink, 2.0);
            // Starts at 120 degrees and sweeps 300, ending at 420, which is 60. The open 60
            // degrees lie centred around the top, where the vertical line passes through.
            p.drawArc(b, 120 * 16, 300 * 16);
            p.drawLine(QPointF(b.center().x(), b.top() - 1), QPointF(b.center().x(), b.center().y()));
        };
        m["info"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            QRectF b = Square(r, 0.6);
            Stroke(p, ink, 1.6);
            p.drawEllipse(b);
            Fill(p, ink);
            double u = b.width() / 10.0;
            // This overload of drawEllipse takes a centre and two radii, not a box, so the dot is
            // 1.8 units across.
            p.drawEllipse(QPointF(b.center().x(), b.top() + 2.8 * u), 0.9 * u, 0.9 * u);
            p.drawRect(QRectF(b.center().x() - 0.8 * u, b.top() + 4.3 * u, 1.6 * u, 3.6 * u));
        };
        m["chevronup"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Stroke(p, ink, 2.0);
            QRectF b = Square(r, 0.45);
            p.drawPolyline(QPolygonF() << QPointF(b.left(), b.bottom() - b.height() * 0.25)
                                       << QPointF(b.center().x(), b.top() + b.height() * 0.25)
                                       << QPointF(b.right(), b.bottom() - b.height() * 0.25));
        };
        m["chevrondown"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            Stroke(p, ink, 2.0);
            QRectF b = Square(r, 0.45);
            p.drawPolyline(QPolygonF() << QPointF(b.left(), b.top() + b.height() * 0.25)
                                       << QPointF(b.center().x(), b.bottom() - b.height() * 0.25)
                                       << QPointF(b.right(), b.top() + b.height() * 0.25));
        };
        m["cameraoff"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // A camera crossed out: the signal of the channel is lost.
            QRectF b = Square(r, 0.5);
            // The stroke stays at 2 pixels up to a square of 48 and grows from there: at 240 it is
            // 10. This keeps the symbol from looking thin in large pictures.
            Stroke(p, ink, std::max(2.0, b.width() / 24));
            QRectF body(b.left(), b.top() + b.height() * 0.28, b.width() * 0.66, b.height() * 0.44);
            p.drawRoundedRect(body, b.width() * 0.04, b.width() * 0.04);
            QPolygonF lens;
            lens << QPointF(body.right(), body.center().y() - body.height() * 0.15)
                 << QPointF(b.right(), body.top()) << QPointF(b.right(), body.bottom())
                 << QPointF(body.right(), body.center().y() + body.height() * 0.15);
            p.drawPolygon(lens);
            // The bar across is red whatever the ink, and is drawn last so that it lies over the
            // camera. Its width follows the same rule with a minimum of 3 pixels.
            p.setPen(QPen(kRed, std::max(3.0, b.width() / 16), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(b.left(), b.bottom()), QPointF(b.right(), b.top()));
        };
        m["novideo"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // An empty screen on its stand: no picture yet.
            QRectF b = Square(r, 0.5);
            // Also serves as a unit for the corner radius, the foot's distance from the edge and
            // the size of the dots, so the whole symbol scales together.
            const double w = std::max(2.0, b.width() / 24);
            Stroke(p, ink, w);
            QRectF screen(b.left(), b.top() + b.height() * 0.1, b.width(), b.height() * 0.62);
            p.drawRoundedRect(screen, w * 2, w * 2);
            p.drawLine(QPointF(b.center().x(), screen.bottom()), QPointF(b.center().x(), b.bottom() - w));
            p.drawLine(QPointF(b.center().x() - b.width() * 0.2, b.bottom() - w),
                       QPointF(b.center().x() + b.width() * 0.2, b.bottom() - w));
            // Three dots in the screen: waiting for the picture.
            Fill(p, ink);
            // One dot in the middle of the screen and one on either side, 18 percent of the
            // screen's width apart.
            for (int i = -1; i <= 1; ++i)
                p.drawEllipse(QPointF(screen.center().x() + i * screen.width() * 0.18, screen.center().y()), w * 1.2,
                              w * 1.2);
        };
        m["logo"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // The maker's mark: a lens in rings with a signal arc, no lettering.
            const double h = r.height() * 0.8;
            // Placed from the left edge and sized by the height alone, so the mark needs a wide
            // frame. The lens ends at one frame height, and the last bar at about 3.2: a strip 40
            // high needs some 129 pixels, and the clip in PaintBitmap cuts off the rest.
            QRectF lens(r.left() + r.height() * 0.2, r.center().y() - h / 2, h, h);
            Stroke(p, kCyan, 2.0);
            p.drawEllipse(lens);
            p.drawEllipse(lens.adjusted(h * 0.18, h * 0.18, -h * 0.18, -h * 0.18));
            Fill(p, ink);
            p.drawEllipse(lens.center(), h * 0.14, h * 0.14);
            Stroke(p, ink, 2.0);
            for (int k = 1; k <= 3; ++k)
            {
                // The diameters are 0.6, 0.85 and 1.1 times h around a common centre, which lies
                // 0.6 h to the right of the lens's centre.
                const double d = h * (0.35 + 0.25 * k);
                p.drawArc(QRectF(lens.center().x() - d / 2 + h * 0.6, lens.center().y() - d / 2, d, d), -40 * 16,
                          80 * 16);
            }
            // Three bars growing to the right.
            Fill(p, kCyan);
            for (int k = 0; k < 3; ++k)
            {
                // Heights of 0.3, 0.55 and 0.8 times h. Subtracting bh from the common lower line
                // keeps the bars' feet level while their tops rise.
                const double bh = h * (0.3 + 0.25 * k);
                p.drawRect(QRectF(lens.right() + h * 1.6 + k * h * 0.45, r.center().y() + h / 2 - bh, h * 0.28, bh));
            }
        };
        m["relay"] = [](QPainter& p, const QRectF& r, const QColor& ink)
        {
            // A switch: two contacts and a lever.
            QRectF b = Square(r, 0.55);
            Stroke(p, ink, 2.0);
            QPointF a(b.left(), b.center().y() + b.height() * 0.2),
                c(b.right(), b.center().y() + b.height() * 0.2);
            p.drawEllipse(a, 1.5, 1.5);
            p.drawEllipse(c, 1.5, 1.5);
            // The lever starts at the left contact and ends above and short of the right one, so
            // the switch reads as open.
            p.drawLine(a, QPointF(b.right() - b.width() * 0.15, b.top() + b.height() * 0.2));
        };
        return m;
    }();
    return table;
}

bool DrawPictogram(QPainter& p, const QRectF& r, const std::string& name, const QColor& ink)
{
    // "-" stands for no pictogram and counts as success, so callers needn't test for it. Only an
    // unknown name returns false, and the caller then words the message.
    if (name == "-")
        return true;
    auto it = Pictograms().find(name);
    if (it == Pictograms().end())
        return false;
    // save and restore keep antialiasing, pen and brush inside the pictogram; the face painters
    // rely on hard pixel edges.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    it->second(p, r, ink);
    p.restore();
    return true;
}

// ---- kinds ----

struct Context
{
    // A reference, so the recipe must outlive the context. PaintBitmap keeps the context as a
    // local for the length of one call.
    const BitmapRecipe& recipe;
    QColor accent = kCyan;
};

// Ink of a pictogram on a dark button by state.
QColor InkOf(const FrameState& s)
{
    // The second look has a lit face, so its normal and selected inks go to white to stand out
    // from the accent. Hover and disabled use the same ink in both looks.
    switch (s.state)
    {
    case 1:
        return s.alt ? kWhite : kCyan;
    case 2:
        return kWhite;
    case 3:
        return kInkDisabled;
    default:
        return s.alt ? kWhite : kLightCyan;
    }
}

// altpicto lets a latched button show another symbol, for instance "speaker" and "speakeroff".
// Without that option both looks share the recipe's pictogram.
std::string PictogramOf(const Context& c, const FrameState& s)
{
    return s.alt ? c.recipe.Option("altpicto", c.recipe.pictogram) : c.recipe.pictogram;
}

// A dark tool button of the chrome (main window, toolbars, split bar).
void PaintTool(QPainter& p, const QRect& r, const Context& c, const FrameState& s)
{
    QColor top(0x36, 0x47, 0x64), bottom(0x22, 0x2D, 0x40);
    // The accent is mixed in before the state is applied, so selected, hover and disabled change
    // the lit face in the same way as the plain one.
    if (s.alt)
    {
        top = Mix(top, c.accent, 0.55);
        bottom = Mix(bottom, c.accent, 0.35);
    }
    switch (s.state)
    {
    case 1:
        // With the lighter colour at the bottom the face looks pressed in; the top is then
        // darkened further.
        std::swap(top, bottom);
        top = Mix(top, kChromeDark, 0.4);
        break;
    case 2:
        top = Mix(top, kWhite, 0.15);
        bottom = Mix(bottom, kWhite, 0.1);
        break;
    case 3:
        // Half way between top and bottom, then half way to the chrome's colour. With both ends
        // equal and flat set below, the disabled face has no gradient and no light lines.
        top = bottom = Mix(Mix(top, bottom, 0.5), kChromeBottom, 0.5);
        break;
    }
    ButtonFace(p, r, top, bottom, s, s.state == 3);
}

// A blue command button (OK, Cancel and the dialogs' captioned buttons); the caption is drawn at run time.
void PaintCommand(QPainter& p, const QRect& r, const Context& c, const FrameState& s)
{
    QColor top = kCommandTop, bottom = kCommandBottom;
    if (s.alt)
    {
        top = Mix(top, c.accent, 0.5);
        bottom = Mix(bottom, c.accent, 0.4);
    }
    // The selected and hover captions the dialogs give (cyan, light cyan, green) are light: both faces are
    // dark enough to carry them. Hover tells itself by a light ring.
    if (s.state == 1)
    {
        // Both colours derive from the face's bottom colour, so top must be computed before bottom
        // is overwritten.
        top = Mix(bottom, kChromeDark, 0.6);
        bottom = Mix(bottom, kChromeDark, 0.45);
    }
    else if (s.state == 2)
    {
        top = Mix(top, kChromeDark, 0.65);
        bottom = Mix(bottom, kChromeDark, 0.4);
    }
    else if (s.state == 3)
        top = bottom = kCommandDisabledFace;
    ButtonFace(p, r, top, bottom, s, s.state == 3);
    // The ring lies just inside the dark border, over the light lines that ButtonFace has drawn
    // there. Faces of 4 pixels or less have no room for it and go without.
    if (s.state == 2 && r.width() > 4 && r.height() > 4)
    {
        p.setPen(QPen(Mix(kCommandTop, kWhite, 0.45), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

// An entry of a dark menu column: an accent bar marks the selected and the hovered entry. A disabled entry
// keeps its light caption colour, so its face is what dims it: flat and grey, the caption standing out much
// less.
void PaintMenu(QPainter& p, const QRect& r, const Context& c, const FrameState& s)
{
    QColor top = kChromeTop, bottom = kChromeBottom;
    if (s.state == 1)
    {
        top = Mix(top, kChromeDark, 0.5);
        bottom = Mix(bottom, kChromeDark, 0.3);
    }
    else if (s.state == 2)
    {
        top = Mix(top, kWhite, 0.1);
        bottom = Mix(bottom, kWhite, 0.06);
    }
    else if (s.state == 3)
        top = bottom = kMenuDisabled;
    VerticalGradient(p, r, top, bottom);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kChromeDark);
    // Mixed from the state's own top colour, so the light line follows the face when it darkens or
    // greys.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Mix(top, kWhite, 0.12));
    // The bar is 3 pixels wide and stops 3 pixels short of top and bottom. An entry in its second
    // look has it in every state, but grey when disabled; a plain normal or disabled entry has
    // none.
    if (s.state == 1 || s.state == 2 || s.alt)
        p.fillRect(QRect(r.left(), r.top() + 3, 3, r.height() - 6), s.state == 3 ? kInkDisabled : c.accent);
}

// A chrome panel; with within=N and at=Y, the rows from Y on of a panel N rows tall, so that a band laid at
// row Y over such a panel (a label on a chrome dialog) shows exactly the panel's colours under it.
void PaintChrome(QPainter& p, const QRect& r, const Context& c)
{
    const int within = c.recipe.IntOption("within", 0);
    if (within > 0)
    {
        // Painted whole as the panel is, then the rows taken: the same pixels, to the last rounding.
        QImage panel(r.width(), within, QImage::Format_RGB32);
        QPainter pp(&panel);
        VerticalGradient(pp, panel.rect(), kChromeTop, kChromeBottom);
        pp.end();
        // With within=300, at=40 and a frame 20 high this copies the panel's rows 40 to 59
        // unscaled. The panel is as wide as the frame, so only the rows need choosing.
        p.drawImage(r.topLeft(), panel, QRect(0, c.recipe.IntOption("at", 0), r.width(), r.height()));
    }
    else
        VerticalGradient(p, r, kChromeTop, kChromeBottom);
    // The light top line is on unless the recipe says edge=0. It is painted over the copied rows
    // too, so a band meant to show nothing but the panel needs edge=0.
    if (c.recipe.IntOption("edge", 1))
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), kChromeEdge);
}

void PaintField(QPainter& p, const QRect& r, const Context& c, const QColor& fill)
{
    p.fillRect(r, fill);
    // The hairline is on by default, and border=0 leaves a plain fill. The rectangle is one pixel
    // smaller because the pen adds one.
    if (c.recipe.IntOption("border", 1))
    {
        p.setPen(kHairline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// A groove and its filled part. look=light: a light groove with a light fill, for dark text over the bar;
// look=dim: a fill dark enough for light text over it.
void PaintTrack(QPainter& p, const QRect& r, bool active, const Context& c)
{
    const std::string look = c.recipe.Option("look", "");
    if (look == "light")
    {
        p.fillRect(r, kHairline);
        const QRect inner = r.adjusted(1, 1, -1, -1);
        if (active)
            VerticalGradient(p, inner, Mix(c.accent, kWhite, 0.35), Mix(c.accent, kWhite, 0.1));
        else
            p.fillRect(inner, kField);
        // The light look ends here, so it keeps its hairline on all four sides and doesn't get the
        // chrome line below.
        return;
    }
    p.fillRect(r, kChromeDark);
    QRect inner = r.adjusted(1, 1, -1, -1);
    // A bar of two pixels or less in either direction has no inside; it stays plain dark.
    if (inner.isEmpty())
        return;
    // The fill is more than half dark here, while the default look brightens the accent at the top
    // by 25 percent white.
    if (active && look == "dim")
        VerticalGradient(p, inner, Mix(c.accent, kChromeDark, 0.55), Mix(c.accent, kChromeDark, 0.65));
    else if (active)
        VerticalGradient(p, inner, Mix(c.accent, kWhite, 0.25), Mix(c.accent, kChromeDark, 0.2));
    else
        VerticalGradient(p, inner, Mix(kChromeDark, kChromeBottom, 0.3), kChromeBottom);
    // Replaces the dark border's bottom row with a lighter one, so the groove looks sunk into the
    // chrome.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kChromeEdge);
}

// Fills the area outside a rounded shape with the colour key. Without antialiasing, so every pixel is either
// exactly the key or exactly the shape's colour.
// With a border colour, the pixels along the arc take it, so a framed shape keeps its frame round the corner.
void KeyCorners(QPainter& p, const QRect& r, int radius, const std::string& corners, QColor border = QColor())
{
    // Has to run after the face is painted, since it overwrites pixels. A radius of 0 or less
    // leaves the corners square.
    if (radius <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (char k : corners)
    {
        // Each corner's quarter circle: outside pixels become key.
        QPoint centre;
        if (k == 'a') // top left
            centre = QPoint(r.left() + radius, r.top() + radius);
        else if (k == 'b') // top right
            centre = QPoint(r.right() - radius, r.top() + radius);
        else if (k == 'c') // bottom left
            centre = QPoint(r.left() + radius, r.bottom() - radius);
        else if (k == 'd') // bottom right
            centre = QPoint(r.right() - radius, r.bottom() - radius);
        else
            continue;
        // The scan covers the square between the outer corner and the circle's centre. For left
        // corners it starts at the edge, for right ones at the centre; either way it is radius + 1
        // pixels wide and never touches the rest of the shape.
        int x0 = k == 'a' || k == 'c' ? r.left() : centre.x();
        int y0 = k == 'a' || k == 'b' ? r.top() : centre.y();
        for (int y = y0; y <= y0 + radius; ++y)
            for (int x = x0; x <= x0 + radius; ++x)
            {
                double dx = x - centre.x(), dy = y - centre.y();
                const double d2 = dx * dx + dy * dy;
                // With radius 10 the limits are 10.25² = 105.06 and 9.25² = 85.56. The pixel at
                // (-8, -7) from the centre has 113 and becomes key, (-8, -6) has 100 and takes the
                // border colour, and (-7, -6) has 85 and keeps the face.
                if (d2 > (radius + 0.25) * (radius + 0.25))
                    p.fillRect(QRect(x, y, 1, 1), kKey);
                else if (border.isValid() && d2 > (radius - 0.75) * (radius - 0.75))
                    p.fillRect(QRect(x, y, 1, 1), border);
            }
    }
    p.restore();
}

// "abcd" from an option like corners=tl,br
std::string CornerLetters(const std::string& option)
{
    std::string out;
    // Each corner is searched for on its own, so order and separators in the option don't matter.
    // Text that names no corner gives no letters, and KeyCorners then changes nothing.
    if (option.find("tl") != std::string::npos)
        out += 'a';
    if (option.find("tr") != std::string::npos)
        out += 'b';
    if (option.find("bl") != std::string::npos)
        out += 'c';
    if (option.find("br") != std::string::npos)
        out += 'd';
    if (option == "all")
        out = "abcd";
    return out;
}

// A dialog background: a 1-pixel frame, an optional chrome title band, the body in the chosen look, and
// rounded corners whose outside is the colour key.
void PaintDialog(QPainter& p, const QRect& r, const Context& c)
{
    const std::string look = c.recipe.Option("look", "content");
    const int band = c.recipe.IntOption("band", 0);
    if (look == "chrome")
        VerticalGradient(p, r, kChromeTop, kChromeBottom);
    else
        p.fillRect(r, kContent);
    if (band > 0)
    {
        // The band can't grow beyond the dialog, even if the option asks for more rows.
        QRect b(r.left(), r.top(), r.width(), std::min(band, r.height()));
        VerticalGradient(p, b, kChromeTop, kChromeBottom);
        // The accent line is the first row below the band: with band=30 the gradient fills rows 0
        // to 29 and the line is row 30.
        p.fillRect(QRect(b.left(), b.bottom() + 1, b.width(), 1), c.accent);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor border = look == "chrome" ? kChromeEdge : kHairline;
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    // The frame comes after body and band, so it runs unbroken over both. KeyCorners has to follow
    // last: it cuts the frame's square corners away and redraws the border along the arc in the
    // same colour.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    KeyCorners(p, r, c.recipe.IntOption("radius", 10), CornerLetters(c.recipe.Option("corners", "all")),
               border);
}

// ---- clock glyphs: digits, colon, dash, blank and the AM, PM and 24-hour marks, drawn as strokes ----

// A letter of the AM and PM marks as strokes in the box.
void Letter(QPainter& p, const QRectF& b, char letter)
{
    const QPointF tl = b.topLeft(), tr = b.topRight(), bl = b.bottomLeft(), br = b.bottomRight();
    const QPointF mid(b.center().x(), b.top());
    switch (letter)
    {
    case 'A':
        p.drawPolyline(QPolygonF() << bl << mid << br);
        // The crossbar of the A runs over the middle half of the box, one pixel below the centre,
        // where the legs are further apart.
        p.drawLine(QPointF(b.left() + b.width() * 0.25, b.center().y() + 1),
                   QPointF(b.right() - b.width() * 0.25, b.center().y() + 1));
        break;
    case 'P':
        p.drawPolyline(QPolygonF() << bl << tl << tr << QPointF(b.right(), b.center().y())
                                   << QPointF(b.left(), b.center().y()));
        break;
    case 'M':
        // The middle of the M dips to the centre of the box, not to the bottom, which keeps it
        // legible at a few pixels.
        p.drawPolyline(QPolygonF() << bl << tl << QPointF(b.center().x(), b.center().y()) << tr << br);
        break;
    default:
        break;
    }
}

// One glyph of a clock strip in the frame r: '0'-'9', 'A' AM, 'P' PM, 'h' 24 hours, ':' colon, '-' dash,
// '_' blank.
bool PaintGlyph(QPainter& p, const QRect& r, char glyph, const QColor& ink)
{
    p.fillRect(r, kChromeBottom);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Frames from 16 pixels of height on get 2-pixel strokes and a further 2 pixels of margin;
    // lower ones get single-pixel strokes.
    const int stroke = r.height() >= 16 ? 2 : 1;
    p.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // The digit box: whole pixels, centred, leaving a margin for the strokes.
    const int bh = r.height() - 2 * stroke - (r.height() >= 16 ? 2 : 0);
    // For a 14 x 24 frame the stroke is 2, bh is 24 - 4 - 2 = 18, and bw is the smaller of 9 and
    // 10, so 9. The integer divisions below put the box at (2, 3), on whole pixels.
    const int bw = std::max(2, std::min(r.width() - 2 * stroke - 1, bh * 6 / 10));
    const QRectF box(r.left() + (r.width() - bw) / 2, r.top() + (r.height() - bh) / 2, bw, bh);
    if (glyph >= '0' && glyph <= '9')
    {
        SegmentDigit(p, box, glyph - '0');
        return true;
    }
    switch (glyph)
    {
    case ':':
    {
        Fill(p, ink);
        // Centres the dot on the frame rather than on the digit box. The two dots sit a quarter of
        // the box's height from its top and bottom.
        const double cx = r.left() + r.width() / 2 - stroke / 2;
        p.drawRect(QRectF(cx, box.top() + bh / 4, stroke, stroke));
        p.drawRect(QRectF(cx, box.bottom() - bh / 4 - stroke, stroke, stroke));
        return true;
    }
    case '-':
        p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        return true;
    case '_':
        // The background filled at the start is the whole glyph.
        return true;
    case 'A':
    case 'P':
    case 'h':
    {
        // Two small glyphs side by side: "AM", "PM" or "24".
        p.setPen(QPen(ink, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The pair is at most 7 pixels high, and each character 3 to 5 wide. In a frame 14 wide lw
        // is (14 - 3) / 2 - 1 = 4, so the characters start at 2 and 8, with two pixels between
        // them.
        const int lh = std::min(r.height() - 2, 7);
        const int lw = std::max(3, std::min((r.width() - 3) / 2 - 1, 5));
        const double top = r.top() + (r.height() - lh) / 2;
        const double left = r.left() + (r.width() - 2 * lw - 2) / 2;
        // A 1-pixel line from 0 to lw - 1 covers lw pixels, hence the boxes are one smaller than
        // the character's size.
        const QRectF first(left, top, lw - 1, lh - 1), second(left + lw + 2, top, lw - 1, lh - 1);
        // "24" reuses the digit segments, while AM and PM pass the glyph itself as first letter
        // and share the M.
        if (glyph == 'h')
        {
            SegmentDigit(p, first, 2);
            SegmentDigit(p, second, 4);
        }
        else
        {
            Letter(p, first, glyph);
            Letter(p, second, 'M');
        }
        return true;
    }
    default:
        return false;
    }
}

// A picture of the program's folder: a dark grey field inside a frame (the YUV drawing leaves the frame out)
// or the chrome, with its pictogram large in the middle.
bool PaintPicture(QPainter& p, const QRect& r, const Context& c, std::string& error)
{
    const std::string back = c.recipe.Option("back", "grey");
    if (back == "chrome")
        VerticalGradient(p, r, kChromeTop, kChromeBottom);
    else
    {
        // frame=0 makes the inner field cover the outer one completely, so no frame remains.
        const int frame = c.recipe.IntOption("frame", 12);
        p.fillRect(r, QColor(0x24, 0x27, 0x2C));
        p.fillRect(r.adjusted(frame, frame, -frame, -frame), QColor(0x34, 0x38, 0x3F));
    }
    // Pictures have no states, so their ink comes from an option instead of InkOf: cyan on
    // request, light grey for anything else.
    const QColor ink = c.recipe.Option("ink", "light") == "cyan" ? kCyan : QColor(0xB8, 0xC2, 0xCE);
    if (!DrawPictogram(p, QRectF(r), c.recipe.pictogram, ink))
    {
        error = "unknown pictogram '" + c.recipe.pictogram + "'";
        return false;
    }
    return true;
}

// A calendar cell: a light field (normal), the marked look (selected and hover), a flat grey (disabled). The
// marked look is dark, for the light captions of the chosen and hovered cells: look=dark nearly black with a
// dark edge (white and red captions), look=light chrome-dark inside a cyan frame (cyan captions).
void PaintCell(QPainter& p, const QRect& r, const Context& c, const FrameState& s)
{
    const bool dark = c.recipe.Option("look", "light") == "dark";
    p.setRenderHint(QPainter::Antialiasing, false);
    if (s.state == 3)
    {
        p.fillRect(r, kContent);
        p.setPen(kHairline);
    }
    else if ((s.state == 1 || s.state == 2) && dark)
    {
        // Hover is the marked colour moved a fifth towards the chrome, so it is only slightly
        // lighter than selected.
        p.fillRect(r, s.state == 2 ? Mix(kCellMarkedDark, kChromeBottom, 0.2) : kCellMarkedDark);
        p.setPen(Mix(c.accent, kChromeDark, 0.4));
    }
    else if (s.state == 1 || s.state == 2)
    {
        p.fillRect(r, s.state == 2 ? kChromeTop : kChromeBottom);
        p.setPen(c.accent);
    }
    else
    {
        p.fillRect(r, kField);
        p.setPen(kHairline);
    }
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // A second rectangle one pixel further in makes the marked frame of the light look 2 pixels
    // wide. It uses the accent pen set above.
    if (s.state != 0 && s.state != 3 && !dark)
        p.drawRect(r.adjusted(1, 1, -2, -2));
}

// A flat colour (colour=RRGGBB) with a slightly darker 1-pixel edge: time bars and their legend.
bool PaintSwatch(QPainter& p, const QRect& r, const Context& c, std::string& error)
{
    // Qt reads the colour from its text form with a leading '#'. The recipe gives it without one,
    // because ReadSkin cuts a line at '#'.
    const QColor fill(QString::fromStdString("#" + c.recipe.Option("colour", "")));
    if (!fill.isValid())
    {
        error = "swatch without a valid colour=RRGGBB";
        return false;
    }
    p.fillRect(r, fill);
    // Swatches of two pixels or less in either direction would consist of nothing but edge, so
    // they keep the plain fill.
    if (c.recipe.IntOption("border", 1) && r.width() > 2 && r.height() > 2)
    {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Mix(fill, kChromeDark, 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    return true;
}

bool PaintFrame(QPainter& p, const QRect& r, const Context& c, int frame, std::string& error)
{
    // Pictures and glyph strips return before the state is worked out: their frames aren't button
    // states, and they choose their own ink.
    if (c.recipe.kind == "picture")
        return PaintPicture(p, r, c, error);
    if (c.recipe.kind == "glyphs")
    {
        // One glyph per frame, in the order of the set option.
        const std::string set = c.recipe.Option("set", "");
        // This check makes the index set[frame] below valid for each frame. For example, set=0123
        // needs frames=4, and frame 2 shows '2'.
        if (int(set.size()) != c.recipe.frames)
        {
            error = "a glyph strip needs one glyph of set= per frame";
            return false;
        }
        if (!PaintGlyph(p, r, set[size_t(frame)], kLightCyan))
        {
            error = std::string("unknown glyph '") + set[size_t(frame)] + "'";
            return false;
        }
        return true;
    }
    const FrameState s = StateOf(frame);
    const std::string& kind = c.recipe.kind;
    bool picto = true;
    if (kind == "tool")
        PaintTool(p, r, c, s);
    else if (kind == "command")
        PaintCommand(p, r, c, s);
    else if (kind == "menu")
        PaintMenu(p, r, c, s);
    else if (kind == "chrome")
    {
        // The corners are cut after the panel is painted. By default the radius is 0 here, so a
        // chrome panel stays square unless its recipe asks for more.
        PaintChrome(p, r, c);
        KeyCorners(p, r, c.recipe.IntOption("radius", 0), CornerLetters(c.recipe.Option("corners", "")));
    }
    else if (kind == "content")
        PaintField(p, r, c, kContent);
    else if (kind == "field")
        PaintField(p, r, c, kField);
    else if (kind == "video")
        p.fillRect(r, kVideo);
    else if (kind == "track")
        PaintTrack(p, r, false, c);
    else if (kind == "trackactive")
        PaintTrack(p, r, true, c);
    else if (kind == "dialog")
        PaintDialog(p, r, c);
    else if (kind == "cell")
        PaintCell(p, r, c, s);
    else if (kind == "swatch")
    {
        if (!PaintSwatch(p, r, c, error))
            return false;
    }
    else
    {
        error = "unknown kind '" + kind + "'";
        return false;
    }
    if (picto)
    {
        // Drawn over the finished face for all kinds that get this far, including plain ones like
        // field or video, in the ink of the frame's state.
        const std::string name = PictogramOf(c, s);
        if (!DrawPictogram(p, QRectF(r), name, InkOf(s)))
        {
            error = "unknown pictogram '" + name + "'";
            return false;
        }
    }
    return true;
}
} // namespace

bool PaintBitmap(const BitmapRecipe& recipe, QImage& out, std::string& error)
{
    Context c{recipe};
    // Checked before out is touched, so an unknown accent leaves the caller's image as it was.
    if (!AccentOf(recipe.Option("accent", "cyan"), c.accent))
    {
        error = "unknown accent '" + recipe.Option("accent", "") + "' (cyan, red or green)";
        return false;
    }
    out = QImage(recipe.width * recipe.frames, recipe.height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it gets a base colour first.
    out.fill(kChromeBottom);
    QPainter p(&out);
    // This path returns without drawing a pictogram. A track with a single frame has no pieces to
    // join and goes through PaintFrame like the other kinds.
    if ((recipe.kind == "track" || recipe.kind == "trackactive") && recipe.frames > 1)
    {
        // A track strip holds the pieces of one bar (left end, middle, right end) and its middle is stretched
        // to the bar's length: painted as one bar, the middle is alike in every column and carries no edge
        // that a stretch would widen into a band, and the ends join it seamlessly.
        PaintTrack(p, out.rect(), recipe.kind == "trackactive", c);
        return true;
    }
    for (int f = 0; f < recipe.frames; ++f)
    {
        // Frame f starts at f times the frame's width: with frames 40 wide, frame 3 covers columns
        // 120 to 159.
        QRect r(f * recipe.width, 0, recipe.width, recipe.height);
        p.save();
        // Keeps strokes and wide pictograms from spilling into the neighbouring frames; the
        // restore below lifts the clip again.
        p.setClipRect(r);
        bool ok = PaintFrame(p, r, c, f, error);
        // Comes before the result is tested, so each save has its restore on failure too. After a
        // failure out keeps the frames painted so far.
        p.restore();
        if (!ok)
            return false;
    }
    return true;
}
} // namespace resgen
