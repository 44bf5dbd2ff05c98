/*
 * Draws pages through cairo's PDF surface, whose output streams into an AtomicFile. writePdf opens
 * the file, creates the surface and hands each page to one PageDrawer, which reuses a single pango
 * layout for the texts and strokes the lines. Cairo passes the bytes back through writeToFile, the
 * last of them only when the surface is finished. The surface must therefore be finished before
 * its status is read and the file committed or discarded.
 */
#include "host/report/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

#include "base/encoding.h"
#include "base/atomic_file.h"
#include "host/report/font_resolver.h"

namespace kolt3::report {

namespace {

// A paper 8500 units wide becomes 8500 * 0.072 = 612 points.
constexpr double kPointsPerUnit = 72.0 / 1000.0;  // thousandths of an inch to points
constexpr double kRuleWidth = 5 * kPointsPerUnit;

// A page's paper in points; never empty, which cairo refuses.
double points(std::int32_t units) { return std::max(units * kPointsPerUnit, 1.0); }

// Called by cairo as often as it has bytes, up to cairo_surface_finish, so the AtomicFile behind
// closure must outlive the surface. The error status puts the surface into its error state.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<AtomicFile*>(closure);
    file->write(std::string_view(reinterpret_cast<const char*>(data), length));
    return file->failed() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

// Draws pages on one cairo context; the font is set up once per face.
class PageDrawer {
public:
    // cr is borrowed, not referenced: it must stay alive as long as the drawer.
    explicit PageDrawer(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr)) {
        // Unhinted metrics: text widths scale exactly, so right-aligned
        // columns end on the same point whatever the digits.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        PangoContext* context = pango_layout_get_context(layout_.get());
        pango_cairo_context_set_font_options(context, options);
        pango_cairo_context_set_resolution(context, 72.0);
        // A user unit is a point here: rounding glyph positions to whole
        // units would squeeze a 6 point text.
        pango_context_set_round_glyph_positions(context, FALSE);
        cairo_font_options_destroy(options);
        // The layout was created before these options were set; this makes it drop whatever it
        // worked out from the old ones.
        pango_layout_context_changed(layout_.get());
    }

    void draw(const Page& page) {
        useFont(page.font);
        // The colour is stored with red in the low byte: 0x0000FF gives (1, 0, 0), pure red. The
        // source set here also colours the rules below.
        const auto color = static_cast<std::uint32_t>(page.font.color);
        cairo_set_source_rgb(cr_, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             ((color >> 16) & 0xFF) / 255.0);
        for (const PageText& t : page.texts) {
            std::string utf8 = cp1252ToUtf8(t.text);
            pango_layout_set_text(layout_.get(), utf8.c_str(), static_cast<int>(utf8.size()));
            PangoRectangle ink, logical;
            pango_layout_get_extents(layout_.get(), &ink, &logical);
            // Pango measures in 1/PANGO_SCALE of a point. With a box of 72 points at 100 and a
            // text 30 wide, right alignment starts at 100 + 72 - 30 = 142. A text wider than its
            // box gives a negative difference and sticks out to the left, or on both sides when
            // centred.
            double width = static_cast<double>(logical.width) / PANGO_SCALE;
            double left = t.x * kPointsPerUnit;
            double box = t.width * kPointsPerUnit;
            if (t.align == host::Align::Right) left += box - width;
            else if (t.align == host::Align::Center) left += (box - width) / 2;
            // The current point is the layout's top left corner, not the baseline, so t.y needs no
            // ascent added.
            cairo_move_to(cr_, left, t.y * kPointsPerUnit);
            pango_cairo_show_layout(cr_, layout_.get());
        }
        cairo_set_line_width(cr_, kRuleWidth);
        for (const PageLine& l : page.lines) {
            cairo_move_to(cr_, l.x1 * kPointsPerUnit, l.y1 * kPointsPerUnit);
            cairo_line_to(cr_, l.x2 * kPointsPerUnit, l.y2 * kPointsPerUnit);
            cairo_stroke(cr_);
        }
    }

private:
    void useFont(const host::ReportFont& font) {
        ResolvedFont face = resolveFont(font.typeface);
        // The test on font_ forces the first call through, when there is no description yet to
        // reuse.
        if (font_ && face.family == family_ && font.size == size_ && font.style == weight_) return;
        family_ = face.family;
        size_ = font.size;
        weight_ = font.style;
        font_.reset(pango_font_description_new());
        pango_font_description_set_family(font_.get(), family_.c_str());
        // An absolute size is in user units, here points, and isn't scaled by the resolution. A
        // size of 0 or less is drawn as 1 point.
        pango_font_description_set_absolute_size(font_.get(), std::max(size_, 1) * PANGO_SCALE);
        pango_font_description_set_weight(font_.get(), static_cast<PangoWeight>(std::clamp(weight_, 100, 1000)));
        pango_layout_set_font_description(layout_.get(), font_.get());
    }

    cairo_t* cr_;
    std::unique_ptr<PangoLayout, LayoutDeleter> layout_;
    std::unique_ptr<PangoFontDescription, FontDeleter> font_;
    std::string family_;
    int size_ = 0;
    int weight_ = 0;
};

}  // namespace

// Copies repeat the whole list: two pages in two copies come out as 1, 2, 1, 2.
std::string writePdf(const std::vector<Page>& pages, const std::string& path, int copies) {
    AtomicFile file;
    if (std::string e = file.open(path); !e.empty()) return e;
    copies = std::max(copies, 1);
    // This starting size counts only for an empty list, as each page sets its own below.
    double width = pages.empty() ? 612 : points(pages.front().paperWidth);
    double height = pages.empty() ? 792 : points(pages.front().paperHeight);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeToFile, &file, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kolt3");
    cairo_t* cr = cairo_create(surface);
    {
        // The inner block ends the drawer, and with it the layout, before cairo_destroy releases
        // the context.
        PageDrawer drawer(cr);
        for (int copy = 0; copy < copies && !file.failed(); ++copy) {
            for (const Page& page : pages) {
                // Cairo takes a new page size only before anything is drawn on that page, so this
                // precedes draw.
                cairo_pdf_surface_set_size(surface, points(page.paperWidth), points(page.paperHeight));
                drawer.draw(page);
                cairo_show_page(cr);
                if (file.failed()) break;
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (file.failed()) return file.commit();  // the write error, naming the file
    // Cairo can fail with no write error, for example when out of memory; the incomplete file is
    // then dropped instead of renamed to path.
    if (status != CAIRO_STATUS_SUCCESS) {
        file.discard();
        return "no se pudo escribir el archivo " + path + ": " + cairo_status_to_string(status);
    }
    return file.commit();
}

}  // namespace kolt3::report
