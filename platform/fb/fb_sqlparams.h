#pragma once
// Named parameters ":Name" in SQL texts, rewritten to the engine's "?".
#include <string>
#include <string_view>
#include <vector>

namespace fb {

struct RewrittenSql {
  std::string sql;                  // every parameter as "?"
  std::vector<std::string> names;   // one per placeholder, in order; "" for a plain "?"
};

// Replaces ":Name" by "?" outside string literals, quoted identifiers and
// comments. A name is a run of ASCII letters, digits, "_", "$" and
// double-byte characters (CP932); a ":" not followed by one stays as is.
RewrittenSql rewriteNamedParams(std::string_view sql);

}  // namespace fb
