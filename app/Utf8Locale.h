// Qt needs characters in UTF-8. Given a locale that has others (plain C,
// as in a container or a minimal install, or a locale that is not
// installed), Qt switches to a UTF-8 one itself and says so in four lines
// on stderr, before anything of the program's. The program makes the same
// switch first, in the environment where Qt reads the locale, so that what
// it writes on stderr is its own words alone.
#pragma once

void TakeUtf8Locale();
