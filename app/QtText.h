#pragma once
// The one crossing between the program's CP932 texts and Qt's UTF-16.
#include <QString>
#include <string>

// CP932 -> QString; bytes without a character become U+FFFD.
QString toQ(const std::string& cp932);
// QString -> CP932; characters without a CP932 form become "?".
std::string fromQ(const QString& text);
// A UTF-8 literal of this folder -> CP932, for the layers below.
std::string cp932Of(const char* utf8);
