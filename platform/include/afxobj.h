// The root object class and the debug macros.
#pragma once

#include "wintypes.h"

// Root of the object classes (lists of objects hold CObject*). Only the virtual destructor matters:
// deleting through a CObject* runs the derived destructor.
class CObject
{
public:
    virtual ~CObject() = default;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Reports a failed ASSERT (file and line on stderr) and aborts. Only debug builds call it.
[[noreturn]] void AfxAssertFailed(const char* pszExpr, const char* pszFile, int nLine);

// ASSERT checks in debug builds only and does not evaluate its argument otherwise;
// VERIFY always evaluates its argument and checks it in debug builds.
#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#else
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailed(#f, __FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#endif
#define ASSERT_VALID(p) ASSERT((p) != nullptr)

// Debug output is not kept: the arguments are not evaluated.
#define TRACE(...) ((void)0)
#define TRACE0(sz) ((void)0)
#define TRACE1(sz, a) ((void)0)
#define TRACE2(sz, a, b) ((void)0)
#define TRACE3(sz, a, b, c) ((void)0)
