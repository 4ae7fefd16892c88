#include "Utf8Locale.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)

#include <clocale>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <langinfo.h>

namespace {

bool CharactersAreUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return ::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0;
}

// The locale's name without its character set or variant ("de_DE" of
// "de_DE.ISO-8859-1@euro").
std::string WithoutCharacters(std::string name) {
  name = name.substr(0, name.find('@'));
  return name.substr(0, name.find('.'));
}

}  // namespace

void TakeUtf8Locale() {
  // As Qt does (QCoreApplicationPrivate::initLocale in qcoreapplication.cpp):
  // the environment's locale, and where its characters are not UTF-8, the
  // same language's UTF-8 form, or else C.UTF-8.
  const bool wholeLocaleTaken = std::setlocale(LC_ALL, "") != nullptr;
  if (CharactersAreUtf8()) return;
  const std::string language = WithoutCharacters(std::setlocale(LC_CTYPE, nullptr));
  for (const std::string& name : {language + ".UTF-8", std::string("C.UTF-8"), std::string("C.utf8")}) {
    if (!std::setlocale(LC_CTYPE, name.c_str())) continue;
    // LC_ALL outweighs LC_CTYPE; and where a part of the locale named is not
    // installed, the whole of it is refused, so it is the UTF-8 one that
    // counts for all of it, as the C locale did.
    const char* all = std::getenv("LC_ALL");
    ::setenv(wholeLocaleTaken && !(all && *all) ? "LC_CTYPE" : "LC_ALL", name.c_str(), 1);
    return;
  }
  // No UTF-8 locale at all: Qt says so itself.
}

#else

void TakeUtf8Locale() {}

#endif
