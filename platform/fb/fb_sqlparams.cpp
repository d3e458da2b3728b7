#include "platform/fb/fb_sqlparams.h"

#include "platform/cp932.h"

namespace fb {

namespace {

// Single-byte name characters only; nameLength accepts double-byte characters separately.
bool isNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '$';
}

// Length of the name starting at `pos`, 0 when none.
std::size_t nameLength(std::string_view s, std::size_t pos) {
  std::size_t i = pos;
  while (i < s.size()) {
    // A double-byte character is taken whole into the name whatever its bytes are.
    if (plat::cp932::charLen(s, i) == 2) {
      i += 2;
    } else if (isNameByte(static_cast<unsigned char>(s[i]))) {
      ++i;
    } else {
      break;
    }
  }
  return i - pos;
}

}  // namespace

RewrittenSql rewriteNamedParams(std::string_view sql) {
  RewrittenSql out;
  out.sql.reserve(sql.size());
  std::size_t i = 0;
  const std::size_t n = sql.size();
  // Copies a run up to and including the closing quote `q` (a doubled quote
  // stays inside).
  auto copyQuoted = [&](char q) {
    // The opening quote is copied first, so the loop only looks for the closing one; an
    // unterminated run is copied to the end of the text.
    out.sql += sql[i++];
    while (i < n) {
      const std::size_t len = plat::cp932::charLen(sql, i);
      if (len == 1 && sql[i] == q) {
        out.sql += sql[i++];
        // A doubled quote, as in 'it''s', is an escaped quote: both are copied and the run goes
        // on.
        if (i < n && sql[i] == q) {
          out.sql += sql[i++];
          continue;
        }
        return;
      }
      out.sql.append(sql.substr(i, len));
      i += len;
    }
  };
  while (i < n) {
    const std::size_t len = plat::cp932::charLen(sql, i);
    if (len == 2) {
      out.sql.append(sql.substr(i, 2));
      i += 2;
      continue;
    }
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      copyQuoted(c);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const std::size_t end = sql.find('\n', i);  // '\n' is never a trail byte
      const std::size_t stop = end == std::string_view::npos ? n : end;
      // The newline itself is left for the main loop to copy.
      out.sql.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);  // '*' and '/' are never trail bytes
      const std::size_t stop = end == std::string_view::npos ? n : end + 2;
      out.sql.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == '?') {
      out.sql += '?';
      // The empty name marks a plain placeholder.
      out.names.emplace_back();
      ++i;
    } else if (c == ':' && nameLength(sql, i + 1) > 0) {
      const std::size_t nl = nameLength(sql, i + 1);
      // Example: "WHERE ID = :Id AND X = ?" becomes "WHERE ID = ? AND X = ?" with names {"Id",
      // ""}.
      out.names.emplace_back(sql.substr(i + 1, nl));
      out.sql += '?';
      i += 1 + nl;
    } else {
      out.sql += c;
      ++i;
    }
  }
  return out;
}

}  // namespace fb
