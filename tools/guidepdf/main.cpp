// guidepdf: renders a Markdown guide to an A4 PDF with Qt's own text engine.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace {

// The PDF is painted at this many dots per inch. It sets the writer's resolution and, divided by
// the screen's logical DPI, the scale between layout units and page units.
constexpr int Dpi = 300;
// Room reserved under each page's text for the page number, in layout units. It is taken off the
// page height the document is laid out in.
constexpr double FooterHeight = 28.0;

struct Options {
    QString input;
    QString output;
    QString font = QStringLiteral("Noto Sans CJK SC");
    QString latinFont = QStringLiteral("Liberation Sans");
    QString title;
    double pointSize = 10.0;
};

void Usage(FILE* to) {
    std::fputs(
        "Usage: guidepdf [--font FAMILY] [--size POINTS] [--title TEXT] INPUT.md OUTPUT.pdf\n"
        "Renders Markdown to an A4 PDF; images are found relative to INPUT.md.\n",
        to);
}

// Argument 0 is the program, so scanning starts at 1. An option given as the last argument has no
// value, so it falls through to the "--" test and fails like an unknown option. Anything not
// starting with "--" is a file, and there must be exactly two.
std::optional<Options> Parse(const QStringList& args) {
    Options o;
    QStringList files;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--font" && hasValue) {
            o.font = args[++i];
        } else if (a == "--latin-font" && hasValue) {
            o.latinFont = args[++i];
        } else if (a == "--title" && hasValue) {
            o.title = args[++i];
        } else if (a == "--size" && hasValue) {
            bool ok = false;
            o.pointSize = args[++i].toDouble(&ok);
            // Text that is not a number, or a size outside 5 to 30 points, rejects the whole
            // command line, and main then prints the usage.
            if (!ok || o.pointSize < 5 || o.pointSize > 30) {
                return std::nullopt;
            }
        } else if (a.startsWith("--")) {
            return std::nullopt;
        } else {
            files << a;
        }
    }
    if (files.size() != 2) {
        return std::nullopt;
    }
    o.input = files[0];
    o.output = files[1];
    return o;
}

// Screenshots are wider than the page: each picture is loaded from beside the
// Markdown file and scaled to the text width, never enlarged.
bool PlaceImages(QTextDocument& doc, const QString& baseDir, double textWidth) {
    bool ok = true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat()) {
                continue;
            }
            QTextImageFormat img = f.charFormat().toImageFormat();
            const QString name = img.name();
            // Relative picture names are resolved against the Markdown file's folder, not the
            // working directory.
            const QString path = QFileInfo(name).isAbsolute() ? name : baseDir + "/" + name;
            const QImage image(path);
            if (image.isNull()) {
                std::fprintf(stderr, "guidepdf: cannot read the picture %s\n", qPrintable(path));
                ok = false;
                continue;
            }
            // The picture is registered under the same name the Markdown used, so the document
            // draws this loaded image for that name.
            doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
            const double w = std::min<double>(image.width(), textWidth);
            img.setWidth(w);
            // The height keeps the picture's proportions. A 2400 by 1200 screenshot on 640 units
            // of text width becomes 640 by 320, while one 400 wide stays 400 by 200. The isNull
            // check above ensures the width is not zero here.
            img.setHeight(w * image.height() / image.width());
            QTextCursor c(&doc);
            // The cursor selects exactly this fragment, so only the picture's character format is
            // replaced.
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(img);
        }
    }
    return ok;
}

// Thin ruled tables across the text width, and shaded commands, read better in print.
void StyleTablesAndCode(QTextDocument& doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Fenced code blocks only get a shade and need nothing else, hence the continue.
        if (b.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
            QTextBlockFormat code = b.blockFormat();
            code.setBackground(QColor(238, 238, 238));
            QTextCursor(b).setBlockFormat(code);
            continue;
        }
        QTextCursor c(b);
        if (QTextTable* t = c.currentTable()) {
            QTextTableFormat f = t->format();
            // Every block inside a table leads back to the same table. A border already at 0.6
            // means the table was styled from an earlier cell, so it is skipped.
            if (f.border() == 0.6) {
                continue;
            }
            f.setBorder(0.6);
            f.setBorderBrush(QColor(150, 150, 150));
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setCellPadding(4);
            f.setCellSpacing(0);
            // A width of 100 percent stretches the table across the text width, whatever its
            // contents.
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            t->setFormat(f);
        }
    }
}

// A CJK font maps a radical and an ideograph to one glyph (⽤ U+2F64 and 用 U+7528); the
// PDF's text map names the lower code point, so copied or searched text reads radicals.
// The ideograph the font draws with the same glyph replaces each radical (else its
// compatibility ideograph); both are four hex digits, so no offset in the file moves.
QHash<uint, QByteArray> RadicalIdeographs(const QString& family) {
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    QString ideographs;
    // Every CJK Unified Ideograph from U+4E00 to U+9FFF goes into one string, so the font maps
    // them all in a single call.
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) {
        ideographs += QChar(c);
    }
    QHash<quint32, char16_t> byGlyph;
    const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
    for (qsizetype i = 0; i < glyphs.size() && i < ideographs.size(); ++i) {
        // Glyph 0 is the font's missing glyph and is skipped. When several ideographs share a
        // glyph, the lowest code point wins, because the loop runs upward.
        if (glyphs[i] != 0 && !byGlyph.contains(glyphs[i])) {
            byGlyph.insert(glyphs[i], ideographs[i].unicode());
        }
    }
    QHash<uint, QByteArray> map;
    // The radicals looked up are the code points U+2E80 to U+2FDF.
    for (char16_t r = 0x2E80; r <= 0x2FDF; ++r) {
        const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(r)));
        char16_t to = g.isEmpty() ? 0 : byGlyph.value(g[0], 0);
        if (to == 0) {
            const QString nfkc = QString(QChar(r)).normalized(QString::NormalizationForm_KC);
            // The NFKC fallback is used only when it gives a single character that differs from
            // the radical.
            to = nfkc.size() == 1 && nfkc[0].unicode() != r ? nfkc[0].unicode() : 0;
        }
        if (to != 0) {
            // The code point is written as four upper-case hex digits, so 0x7528 becomes "7528".
            // This matches the width of a <XXXX> entry in the PDF.
            map.insert(r, QByteArray::number(to, 16).toUpper().rightJustified(4, '0'));
        }
    }
    return map;
}

bool MapRadicalsToIdeographs(const QString& path, const QString& family) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray pdf = f.readAll();
    const QHash<uint, QByteArray> map = RadicalIdeographs(family);
    bool changed = false;
    // Each begincmap…endcmap section is scanned in turn. Setting at to end starts the next search
    // after the section just handled.
    for (qsizetype at = pdf.indexOf("begincmap"); at >= 0; at = pdf.indexOf("begincmap", at)) {
        const qsizetype end = pdf.indexOf("endcmap", at);
        if (end < 0) {
            break;
        }
        for (qsizetype i = at; i + 6 <= end; ++i) {
            // Only four-character hex entries between angle brackets are candidates for
            // replacement.
            if (pdf[i] != '<' || pdf[i + 5] != '>') {
                continue;
            }
            bool ok = false;
            const uint code = pdf.mid(i + 1, 4).toUInt(&ok, 16);
            if (ok && map.contains(code)) {
                pdf.replace(i + 1, 4, map.value(code));
                changed = true;
            }
        }
        at = end;
    }
    // When no entry matched, nothing is written and the file is left as it was.
    if (!changed) {
        return true;
    }
    // The rewritten bytes are the same length as the original, so writing again from offset 0
    // replaces every byte and needs no truncation.
    return f.seek(0) && f.write(pdf) == pdf.size();
}

} // namespace

int main(int argc, char** argv) {
    // A build step has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const auto parsed = Parse(app.arguments());
    if (!parsed) {
        Usage(stderr);
        // Exit code 1 marks a bad command line; every later failure returns 2.
        return 1;
    }
    const Options& o = *parsed;

    // The main font is required; the Latin font below is optional.
    if (!QFontDatabase::families().contains(o.font)) {
        std::fprintf(stderr,
                     "guidepdf: the font \"%s\" is not installed (Debian: fonts-noto-cjk)\n",
                     qPrintable(o.font));
        return 2;
    }
    QFile in(o.input);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "guidepdf: cannot read %s: %s\n", qPrintable(o.input),
                     qPrintable(in.errorString()));
        return 2;
    }
    const QString markdown = QString::fromUtf8(in.readAll());

    QPdfWriter writer(o.output);
    writer.setResolution(Dpi);
    // The margins are in millimetres: 20 left and right, 18 at the top, 14 at the bottom.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter));
    writer.setCreator("guidepdf");
    writer.setTitle(o.title.isEmpty() ? QFileInfo(o.input).completeBaseName() : o.title);

    // The document is laid out in the screen's units and painted scaled to the writer's.
    const double scale = Dpi / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    const QRectF body = writer.pageLayout().paintRectPixels(Dpi);
    // With these A4 margins, the text area is 170 by 265 mm, about 2008 by 3130 pixels at 300 DPI.
    // At scale 3.125 that is about 642 by 1002 layout units, and the footer takes 28 off the
    // height.
    const QSizeF page(body.width() / scale, body.height() / scale - FooterHeight);

    QTextDocument doc;
    QFont font(o.font);
    // Latin letters and digits from a Latin font: the CJK font's digits come out of the
    // shaper as glyphs without a text mapping, and vanish from copied or searched text.
    if (QFontDatabase::families().contains(o.latinFont)) {
        font.setFamilies({o.latinFont, o.font});
    } else {
        std::fprintf(stderr, "guidepdf: the font \"%s\" is not installed; using \"%s\" alone\n",
                     qPrintable(o.latinFont), qPrintable(o.font));
    }
    font.setPointSizeF(o.pointSize);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    doc.setPageSize(page);
    // Every missing picture is reported, and any one of them stops the run with code 2 before a
    // page is painted.
    if (!PlaceImages(doc, QFileInfo(o.input).absolutePath(), page.width())) {
        return 2;
    }
    StyleTablesAndCode(doc);
    doc.setPageSize(page); // lay out again with the pictures' sizes

    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "guidepdf: cannot write %s\n", qPrintable(o.output));
        return 2;
    }
    QFont footer(font);
    footer.setPointSizeF(o.pointSize * 0.8);
    // The page count is read after the second layout, so it includes the pages added by the scaled
    // pictures.
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            writer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        // Page i shows the slice of the one long layout that starts i page heights down.
        // Translating by that slice's top moves it to the page origin, and the clip keeps the next
        // page's lines off this one.
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();

        // The page number is painted in the writer's own units: a font's point size
        // already follows the device's resolution.
        painter.save();
        painter.setFont(footer);
        painter.setPen(QColor(110, 110, 110));
        // The footer box sits just below the laid-out text, in the FooterHeight reserved for it,
        // and the number is centred at its bottom.
        painter.drawText(
            QRectF(0, page.height() * scale, page.width() * scale, FooterHeight * scale),
            Qt::AlignHCenter | Qt::AlignBottom, QString::number(i + 1));
        painter.restore();
    }
    if (!painter.end()) {
        std::fprintf(stderr, "guidepdf: cannot write %s\n", qPrintable(o.output));
        return 2;
    }
    // This runs only after the painter has ended, so the file read back is the finished PDF.
    if (!MapRadicalsToIdeographs(o.output, o.font)) {
        std::fprintf(stderr, "guidepdf: cannot rewrite %s\n", qPrintable(o.output));
        return 2;
    }
    std::printf("guidepdf: %s, %d pages\n", qPrintable(o.output), pages);
    return 0;
}
