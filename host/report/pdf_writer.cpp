/*
 * Renders pages to a PDF through cairo, which hands its bytes to an atomic file as it produces
 * them. For each copy the pages are fetched in turn from the source, given their own paper size
 * and drawn from the cached face metrics, so glyphs sit at the measured advances. The file's
 * failure flag and cairo's status are read after the surface is finished, and decide between
 * committing the file and returning an error.
 */
#include "host/report/pdf_writer.h"

#include <cairo.h>
#include <cairo-pdf.h>

#include <algorithm>
#include <memory>

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "host/report/font_metrics.h"

namespace kolt3::report {

namespace {

constexpr double kPointsPerUnit = 72.0 / 1000.0;  // thousandths of an inch to points
constexpr double kRuleWidth = 5 * kPointsPerUnit;

// A page's paper in points; never empty, which cairo refuses.
double points(std::int32_t units) { return std::max(units * kPointsPerUnit, 1.0); }

// Called by cairo with each block of output; the error status stops the surface, and writePdf
// later reports the file's own error instead of cairo's.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<AtomicFile*>(closure);
    file->write(std::string_view(reinterpret_cast<const char*>(data), length));
    return file->failed() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// Draws pages on one cairo context: each text as the face's glyphs at its
// advances, with the text and its clusters, so that text tools read it.
class PageDrawer {
public:
    explicit PageDrawer(cairo_t* cr) : cr_(cr) {}

    void draw(const Page& page) {
        const FaceMetrics& face = faceMetrics(page.font);
        if (face.scaledFont) cairo_set_scaled_font(cr_, face.scaledFont);
        // Red is in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
        const auto color = static_cast<std::uint32_t>(page.font.color);
        cairo_set_source_rgb(cr_, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             ((color >> 16) & 0xFF) / 255.0);
        // One glyph run for the page's upright texts, each condensed one on
        // its own: every call costs cairo a pass of its own.
        clear();
        for (const PageText& t : page.texts) {
            if (t.condense < 1) continue;
            addText(face, t);
        }
        show();
        for (const PageText& t : page.texts) {
            if (t.condense >= 1) continue;
            clear();
            addText(face, t);
            showCondensed(face, t);
        }
        cairo_set_line_width(cr_, kRuleWidth);
        for (const PageLine& l : page.lines) {
            cairo_move_to(cr_, l.x1 * kPointsPerUnit, l.y1 * kPointsPerUnit);
            cairo_line_to(cr_, l.x2 * kPointsPerUnit, l.y2 * kPointsPerUnit);
            cairo_stroke(cr_);
        }
    }

private:
    void clear() {
        glyphs_.clear();
        clusters_.clear();
        utf8_.clear();
    }

    // Appends one glyph and one cluster per byte, so the cluster lengths add up to the size of
    // utf8_, as cairo requires. An é is one byte in the text and two in UTF-8, which gives a
    // cluster of two bytes and one glyph.
    void addText(const FaceMetrics& face, const PageText& t) {
        double x = textLeft(face, t);
        const double baseline = (t.y + face.baseline) * kPointsPerUnit;
        for (unsigned char c : t.text) {
            glyphs_.push_back({face.glyph[c], x * kPointsPerUnit, baseline});
            x += face.advance[c];
            const std::size_t before = utf8_.size();
            appendCp1252AsUtf8(utf8_, std::string_view(reinterpret_cast<const char*>(&c), 1));
            clusters_.push_back({static_cast<int>(utf8_.size() - before), 1});
        }
    }

    void show() {
        if (glyphs_.empty()) return;
        cairo_show_text_glyphs(cr_, utf8_.data(), static_cast<int>(utf8_.size()), glyphs_.data(),
                               static_cast<int>(glyphs_.size()), clusters_.data(),
                               static_cast<int>(clusters_.size()), cairo_text_cluster_flags_t(0));
    }

    // Narrower glyphs at closer advances, from the text's left edge.
    void showCondensed(const FaceMetrics& face, const PageText& t) {
        // Scaling about the left edge keeps that edge fixed: with left at 100 and condense 0.8, a
        // glyph at 150 lands at 140.
        const double left = textLeft(face, t) * kPointsPerUnit;
        cairo_save(cr_);
        cairo_translate(cr_, left, 0);
        cairo_scale(cr_, t.condense, 1);
        cairo_translate(cr_, -left, 0);
        if (face.scaledFont) {
            // The scaled font was built for an unscaled context; from its face and matrix cairo
            // derives one for the narrowed transform.
            cairo_set_font_face(cr_, cairo_scaled_font_get_font_face(face.scaledFont));
            cairo_matrix_t m;
            cairo_scaled_font_get_font_matrix(face.scaledFont, &m);
            cairo_set_font_matrix(cr_, &m);
        }
        show();
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    std::vector<cairo_glyph_t> glyphs_;
    std::vector<cairo_text_cluster_t> clusters_;
    std::string utf8_;
};

}  // namespace

std::string writePdf(const std::vector<Page>& pages, const std::string& path, int copies) {
    return writePdf(PageList(pages), path, copies);
}

std::string writePdf(const PageSource& pages, const std::string& path, int copies) {
    AtomicFile file;
    if (std::string e = file.open(path); !e.empty()) return e;
    copies = std::max(copies, 1);
    const int count = pages.count();
    double width = 612, height = 792;
    if (count > 0) {
        // The surface needs a size at creation, before the loop sets each page's own; without
        // pages it stays 612 by 792 points, 8.5 by 11 inches.
        const Page first = pages.page(0);
        width = points(first.paperWidth);
        height = points(first.paperHeight);
    }
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(writeToFile, &file, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kolt3");
    cairo_t* cr = cairo_create(surface);
    {
        PageDrawer drawer(cr);
        for (int copy = 0; copy < copies && !file.failed(); ++copy) {
            for (int i = 0; i < count; ++i) {
                const Page page = pages.page(i);
                // A size change must come before the page's first drawing, so it precedes draw.
                cairo_pdf_surface_set_size(surface, points(page.paperWidth),
                                           points(page.paperHeight));
                drawer.draw(page);
                cairo_show_page(cr);
                if (file.failed()) break;
            }
        }
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the document through writeToFile, so the file must still be
    // open here, and the status is read only afterwards, while the surface exists.
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (file.failed()) return file.commit();  // the write error, naming the file
    if (status != CAIRO_STATUS_SUCCESS) {
        file.discard();
        return "no se pudo escribir el archivo " + path + ": " + cairo_status_to_string(status);
    }
    return file.commit();
}

}  // namespace kolt3::report
