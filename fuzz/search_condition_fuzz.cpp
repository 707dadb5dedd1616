// What a user types into a search box becomes part of the WHERE clause the
// server runs. Whatever the text, the condition must be one the server's own
// parser reads as a condition on the column, inside one query: a typed
// quote may never end the literal it stands in. A list too long for one
// statement may meet the parser's bound instead; then each of its terms
// must still be a condition the parser reads.
//
// Input: one byte choosing the search kind and LIKE, then the typed text.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text_routines.h"
#include "data/search_condition.h"
#include "fuzz_support.h"
#include "server/database.h"
#include "server/sql_parser.h"

using namespace mero;

namespace {

bool Readable(const std::string& condition) {
  const std::string sql = "select ID from UORG where " + condition + " order by ID";
  server::SqlParser parser(sql);
  try {
    return parser.ParseSelect() != nullptr;
  } catch (const server::SqlError& e) {
    if (parser.OverBound()) return false;
    std::fprintf(stderr, "condition the server cannot read: %s\n%s\n", sql.c_str(), e.what());
    std::abort();
  }
}

// The terms of a search list, cut as the search builder cuts them.
std::vector<std::string> Terms(const std::string& text, int kind) {
  const char separator = text.find('^') != std::string::npos ? '^' : '&';
  std::vector<std::string> terms;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    std::string term = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (kind != data::skText) term = base::StrTrim(term);
    terms.push_back(term.empty() ? " " : term);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return terms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t choice = in.Byte();
  static const int kKinds[] = {data::skText, data::skInteger, data::skNumber, data::skDate, data::skYear, 7};
  const int kind = kKinds[choice % std::size(kKinds)];
  const bool forceLike = (choice & 0x80) != 0;
  const std::string text(in.Rest());
  // No SQL text may hold a NUL byte: the server refuses any that does.
  if (text.find('\0') != std::string::npos) return 0;

  const std::string condition = data::SearchCondition(text, "NAME", kind, forceLike);
  if (condition.empty()) return 0;
  if (Readable(condition)) return 0;
  for (const std::string& term : Terms(text, kind)) {
    const std::string one = data::TermCondition(term, "NAME", kind, forceLike);
    if (!one.empty()) FUZZ_CHECK(Readable(one));
  }
  return 0;
}
