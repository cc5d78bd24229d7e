/*
 * Reports a failed assertion on stderr, flushes it, then aborts the process.
 */
#include "afxobj.h"

#include <cstdio>
#include <cstdlib>

void AfxAssertFailed(const char* pszExpr, const char* pszFile, int nLine)
{
    std::fprintf(stderr, "ASSERT failed: %s (%s:%d)\n", pszExpr, pszFile, nLine);
    std::fflush(stderr);
    std::abort();
}
