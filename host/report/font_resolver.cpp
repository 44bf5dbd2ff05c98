#include "host/report/font_resolver.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

#include "base/encoding.h"
#include "base/text.h"

namespace kolt3::report {

namespace {

struct Match {
    std::string family;
    std::string file;
};

// fontconfig's best face for a family name; empty when it has none at all.
Match bestFace(const std::string& family) {
    Match m;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return m;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(found, FC_FAMILY, 0, &value) == FcResultMatch && value)
            m.family = reinterpret_cast<const char*>(value);
        if (FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch && value)
            m.file = reinterpret_cast<const char*>(value);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return m;
}

// True when one of the face's family names (a face may carry several) is
// the requested one, letter case aside.
bool installed(const std::string& family) {
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        found = set && set->nfont > 0;
        if (set) FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return found;
}

ResolvedFont resolveNow(const std::string& typeface) {
    ResolvedFont r;
    r.requested = typeface;
    if (installed(typeface)) {
        r.family = typeface;
        r.file = bestFace(typeface).file;
        return r;
    }
    r.fallback = true;
    if (installed(kFallbackFace)) {
        r.family = kFallbackFace;
        r.file = bestFace(kFallbackFace).file;
        return r;
    }
    Match m = bestFace(typeface);
    r.family = m.family.empty() ? "sans-serif" : m.family;
    r.file = m.file;
    return r;
}

}  // namespace

ResolvedFont resolveFont(const std::string& typeface) {
    static std::mutex mutex;
    static std::map<std::string, ResolvedFont> known;
    std::string name = cp1252ToUtf8(rtrim(typeface));
    if (name.empty()) name = "Arial Narrow";
    std::lock_guard lock(mutex);
    auto it = known.find(name);
    if (it == known.end()) it = known.emplace(name, resolveNow(name)).first;
    return it->second;
}

std::string describeFont(const ResolvedFont& font) {
    if (!font.fallback) return "fuente del reporte: " + font.family;
    return "fuente del reporte: " + font.requested + " no est\xc3\xa1 instalada; se usa " +
           font.family;
}

}  // namespace kolt3::report

// fontconfig links its patterns by offsets rather than pointers, so the leak
// checker of a sanitizer build takes the patterns fontconfig keeps cached
// for the whole process for lost memory. Those reports are not ours. The
// sanitizer's runtime finds the hook by name, so it stays visible while the
// build hides everything else.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime looks this name up.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
