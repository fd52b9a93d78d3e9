#include "EmbeddedFunctions.h"

#include <QChar>
#include <QString>

#include <sqlite3.h>

#include <string>

namespace {

// T-SQL's LEN, which the embedded engine lacks. (LEFT cannot be added: the
// embedded engine reads it as a keyword; SUBSTRING(x, 1, n) serves both.)
void sqlLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // LEN ignores trailing blanks.
    QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    sqlite3_result_int(ctx, int(s.size()));
}

// Upper and lower case as a Turkish case-insensitive collation pairs them:
// i with İ and ı with I (never i with I), every other letter with its capital.
char32_t turkishFold(char32_t c)
{
    if (c < 0x80)
        return c == U'I' ? U'ı' : (c >= U'A' && c <= U'Z' ? c + 32 : c);
    if (c == U'İ')
        return U'i';
    return QChar::toLower(c);
}

// Decodes UTF-8 as the engine hands it over, folded; a broken byte stands for itself.
void foldedText(const unsigned char *s, std::u32string &out)
{
    out.clear();
    while (*s) {
        char32_t c = *s++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more)
            c &= 0x3F >> more;
        for (; more && (*s & 0xC0) == 0x80; --more)
            c = (c << 6) | (*s++ & 0x3F);
        out.push_back(turkishFold(c));
    }
}

// X LIKE P [ESCAPE E], called by the engine as like(P, X[, E]): '%' any run,
// '_' one character, E before a character takes it literally, letters
// compared by turkishFold. The engine's own LIKE folds ASCII letters only.
void turkishLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *pattern = sqlite3_value_text(argv[0]);
    const auto *text = sqlite3_value_text(argv[1]);
    char32_t escape = 0;
    if (argc == 3) {
        const auto *e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        std::u32string esc;
        foldedText(e, esc);
        if (esc.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = esc.front();
    }
    if (!pattern || !text)
        return;
    if (sqlite3_value_bytes(argv[0]) > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    thread_local std::u32string p;
    thread_local std::u32string t;
    foldedText(pattern, p);
    foldedText(text, t);
    // Greedy match that goes back to the last '%' on a mismatch.
    size_t pi = 0, ti = 0, starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < p.size()) {
            char32_t want = p[pi];
            bool any = want == U'_';
            size_t step = 1;
            if (escape && want == escape) {
                if (pi + 1 >= p.size()) {
                    sqlite3_result_int(ctx, 0);
                    return;
                }
                want = p[pi + 1];
                any = false;
                step = 2;
            }
            if (any || want == t[ti]) {
                pi += step;
                ++ti;
                continue;
            }
        }
        if (starP == std::u32string::npos) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        pi = starP;
        ti = ++starT;
    }
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    sqlite3_result_int(ctx, pi == p.size());
}

} // namespace

bool EmbeddedFunctions::install(sqlite3 *handle)
{
    bool ready = sqlite3_create_function(handle, "LEN", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlLen, nullptr,
                                         nullptr) == SQLITE_OK;
    for (int args : {2, 3})
        ready = ready && sqlite3_create_function(handle, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                 turkishLike, nullptr, nullptr) == SQLITE_OK;
    return ready;
}
