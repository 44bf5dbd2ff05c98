/*
 * Measures a face by shaping Windows-1252 bytes one at a time through Pango, and remembers the
 * result for the process. A request first tries the font last used on its thread, then resolves
 * the typeface and looks in a shared map under a lock, where a miss runs the measurement. Pango's
 * results are points, turned into thousandths of an inch as they are stored.
 */
#include "host/report/font_metrics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "base/encoding.h"
#include "host/report/font_resolver.h"

namespace kolt3::report {

namespace {

// 72 points make 1000 units, so 9 points are 125.
constexpr double kUnitsPerPoint = 1000.0 / 72.0;

using Key = std::tuple<std::string, int, int>;  // family, size, weight

// One font map and context for every face the process measures: unhinted
// metrics at 72 dots an inch, so a point is a user unit and advances scale
// exactly.
PangoContext* measuringContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        g_object_unref(map);  // the context holds it
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(c, 72.0);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return context;
}

struct Shaped {
    std::uint32_t glyph = 0;
    double advance = 0;  // points
    bool own = false;    // the glyph is the face's own (not missing, not another face's)
};

Shaped shape(PangoLayout* layout, cairo_scaled_font_t* face, const std::string& utf8) {
    Shaped s;
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    // No run, or a run of other than one glyph, leaves the result zero and not own, and measure
    // then uses the question mark.
    if (!line || !line->runs) return s;
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    if (!run->glyphs || run->glyphs->num_glyphs != 1) return s;
    const PangoGlyphInfo& g = run->glyphs->glyphs[0];
    s.glyph = g.glyph;
    s.advance = static_cast<double>(g.geometry.width) / PANGO_SCALE;
    PangoFont* font = run->item->analysis.font;
    // Pango takes another font for a character the face lacks. Its scaled font is then a different
    // object, so comparing pointers tells the two apart; a glyph index means something only within
    // its own face.
    s.own = (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && font && PANGO_IS_CAIRO_FONT(font) &&
            pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)) == face;
    return s;
}

std::unique_ptr<FaceMetrics> measure(const Key& key) {
    auto m = std::make_unique<FaceMetrics>();
    PangoContext* context = measuringContext();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, std::get<0>(key).c_str());
    pango_font_description_set_absolute_size(description, std::get<1>(key) * PANGO_SCALE);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(std::get<2>(key)));
    PangoFont* font = pango_context_load_font(context, description);  // kept for the process
    if (font && PANGO_IS_CAIRO_FONT(font))
        m->scaledFont = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);

    pango_layout_set_text(layout, "A", 1);
    m->baseline =
        pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE) * kUnitsPerPoint;
    const Shaped question = shape(layout, m->scaledFont, "?");
    for (int byte = 0; byte < 256; ++byte) {
        Shaped s = question;
        // Control bytes keep the question mark's glyph but take no width, so they move nothing
        // after them.
        if (byte >= 0x20) {
            const Shaped own =
                shape(layout, m->scaledFont, cp1252ToUtf8(std::string(1, static_cast<char>(byte))));
            if (own.own) s = own;
        } else {
            s.advance = 0;
        }
        m->glyph[static_cast<std::size_t>(byte)] = s.glyph;
        m->advance[static_cast<std::size_t>(byte)] = s.advance * kUnitsPerPoint;
    }
    g_object_unref(layout);
    return m;
}

}  // namespace

const FaceMetrics& faceMetrics(const host::ReportFont& font) {
    // The font asked for last on this thread: a report asks for the same
    // one for every band, and resolving its typeface each time costs more
    // than placing the band.
    struct Asked {
        std::string typeface;
        int size = 0;
        int style = 0;
        const FaceMetrics* metrics = nullptr;
    };
    thread_local Asked last;
    if (last.metrics && last.size == font.size && last.style == font.style &&
        last.typeface == font.typeface)
        return *last.metrics;
    static std::mutex mutex;
    static std::map<Key, std::unique_ptr<FaceMetrics>> known;
    // Keyed on the resolved family and the bounded numbers, so typefaces that fall back to one
    // face share an entry, as do sizes 0 and 1.
    const Key key{resolveFont(font.typeface).family, std::max(font.size, 1),
                  std::clamp(font.style, 100, 1000)};
    // Held through measure as well, since the measuring context is shared by all threads and a key
    // should be measured once.
    std::lock_guard lock(mutex);
    auto it = known.find(key);
    if (it == known.end()) it = known.emplace(key, measure(key)).first;
    // Holds the font as asked, not the bounded key, because the next call compares the raw fields.
    // The pointer stays valid: the map owns each entry through a unique_ptr and none is erased.
    last = {font.typeface, font.size, font.style, it->second.get()};
    return *it->second;
}

}  // namespace kolt3::report
