// The YUV to B, G, R row converters in vector instructions: SSE2 (every x86-64 processor), SSSE3 (byte
// shuffles for the B, G, R interleave) and AVX2 (32 pixels a step), chosen at run time (yuv.cpp).
//
// The fixed-point rule maps onto 16-bit lanes one to one: (Y - 16) x 74 and the chroma products fit in 16
// bits, the sums are the saturating adds and subtracts of the rule, the shifts are arithmetic and the
// final clamp to 0..255 is the unsigned saturating pack. So every form gives the plain form's bytes.
#include "yuv_rows.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#define ZR_YUV_INLINE inline __attribute__((always_inline))
#define ZR_YUV_SSSE3 __attribute__((target("ssse3")))
#define ZR_YUV_AVX2 __attribute__((target("avx2")))

namespace
{

// ---- 16 pixels in 128-bit registers (SSE2) -------------------------------------------------------------

// The chroma terms of 8 pixels (or 8 samples), 16 bits each: 129 U, 25 U + 52 V (saturated) and 102 V.
struct Terms128
{
    __m128i ub, uvg, vr;
};

ZR_YUV_INLINE Terms128 ChromaTerms(__m128i cb16, __m128i cr16)
{
    const __m128i k128 = _mm_set1_epi16(128);
    const __m128i u = _mm_sub_epi16(cb16, k128);
    const __m128i v = _mm_sub_epi16(cr16, k128);
    Terms128 t;
    t.ub = _mm_mullo_epi16(u, _mm_set1_epi16(129));
    t.uvg = _mm_adds_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(25)), _mm_mullo_epi16(v, _mm_set1_epi16(52)));
    t.vr = _mm_mullo_epi16(v, _mm_set1_epi16(102));
    return t;
}

// Each of 8 samples' terms for two neighbouring pixels: samples 0-3 to pixels 0-7, samples 4-7 to 8-15.
ZR_YUV_INLINE void Widen(const Terms128& t, Terms128& lo, Terms128& hi)
{
    lo.ub = _mm_unpacklo_epi16(t.ub, t.ub);
    hi.ub = _mm_unpackhi_epi16(t.ub, t.ub);
    lo.uvg = _mm_unpacklo_epi16(t.uvg, t.uvg);
    hi.uvg = _mm_unpackhi_epi16(t.uvg, t.uvg);
    lo.vr = _mm_unpacklo_epi16(t.vr, t.vr);
    hi.vr = _mm_unpackhi_epi16(t.vr, t.vr);
}

// 8 pixels of 16-bit luma: B, G and R shifted, not yet clamped.
ZR_YUV_INLINE void Channels8(__m128i y16, const Terms128& t, __m128i& b, __m128i& g, __m128i& r)
{
    const __m128i yv = _mm_mullo_epi16(_mm_sub_epi16(y16, _mm_set1_epi16(16)), _mm_set1_epi16(74));
    b = _mm_srai_epi16(_mm_adds_epi16(yv, t.ub), 6);
    g = _mm_srai_epi16(_mm_subs_epi16(yv, t.uvg), 6);
    r = _mm_srai_epi16(_mm_adds_epi16(yv, t.vr), 6);
}

// 16 pixels from 16 luma bytes: the B, G and R bytes, lo serving pixels 0-7 and hi pixels 8-15.
ZR_YUV_INLINE void Bgr16(__m128i y, const Terms128& lo, const Terms128& hi, __m128i& b, __m128i& g,
                         __m128i& r)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i b0, g0, r0, b1, g1, r1;
    Channels8(_mm_unpacklo_epi8(y, zero), lo, b0, g0, r0);
    Channels8(_mm_unpackhi_epi8(y, zero), hi, b1, g1, r1);
    b = _mm_packus_epi16(b0, b1);
    g = _mm_packus_epi16(g0, g1);
    r = _mm_packus_epi16(r0, r1);
}

// Four pixels of four bytes (B, G, R, 0) packed into bytes 0-11; bytes 12-15 are zero.
ZR_YUV_INLINE __m128i Pack12(__m128i v)
{
    const __m128i low24 = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i next24 = _mm_set_epi32(0x0000FFFF, (int)0xFF000000, 0x0000FFFF, (int)0xFF000000);
    const __m128i lane0 = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
    // Each 64-bit half: pixel 0 | pixel 1 << 24, six bytes.
    const __m128i t = _mm_or_si128(_mm_and_si128(v, low24), _mm_and_si128(_mm_srli_epi64(v, 8), next24));
    // The upper half's six bytes move down next to the lower half's.
    return _mm_or_si128(_mm_and_si128(t, lane0), _mm_srli_si128(_mm_andnot_si128(lane0, t), 2));
}

// 48 bytes B, G, R of 16 pixels, without byte shuffles.
ZR_YUV_INLINE void Store48Sse2(BYTE* out, __m128i b, __m128i g, __m128i r)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLo = _mm_unpacklo_epi8(b, g);
    const __m128i bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i rLo = _mm_unpacklo_epi8(r, zero);
    const __m128i rHi = _mm_unpackhi_epi8(r, zero);
    const __m128i p0 = Pack12(_mm_unpacklo_epi16(bgLo, rLo));
    const __m128i p1 = Pack12(_mm_unpackhi_epi16(bgLo, rLo));
    const __m128i p2 = Pack12(_mm_unpacklo_epi16(bgHi, rHi));
    const __m128i p3 = Pack12(_mm_unpackhi_epi16(bgHi, rHi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}

// Byte shuffles that place 16 B, G and R bytes into the three 16-byte parts of 48 bytes B, G, R: for part k
// and channel c, byte p takes byte (16 k + p) / 3 of channel c when (16 k + p) % 3 == c, else zero.
struct InterleaveMasks
{
    alignas(16) int8_t m[3][3][16];
};

constexpr InterleaveMasks MakeInterleaveMasks()
{
    InterleaveMasks masks{};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 16; ++p)
            {
                const int j = 16 * k + p;
                masks.m[k][c][p] = (int8_t)(j % 3 == c ? j / 3 : -128);
            }
    return masks;
}

constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

ZR_YUV_SSSE3 ZR_YUV_INLINE __m128i Interleave16(int k, __m128i b, __m128i g, __m128i r)
{
    const __m128i* m = reinterpret_cast<const __m128i*>(kInterleave.m[k]);
    return _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(b, _mm_load_si128(m)), _mm_shuffle_epi8(g, _mm_load_si128(m + 1))),
        _mm_shuffle_epi8(r, _mm_load_si128(m + 2)));
}

// 16 pixels of four bytes B, G, R, 255.
ZR_YUV_INLINE void Store64(DWORD* out, __m128i b, __m128i g, __m128i r)
{
    const __m128i ff = _mm_set1_epi8(-1);
    const __m128i bgLo = _mm_unpacklo_epi8(b, g);
    const __m128i bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i raLo = _mm_unpacklo_epi8(r, ff);
    const __m128i raHi = _mm_unpackhi_epi8(r, ff);
    __m128i* p = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(p, _mm_unpacklo_epi16(bgLo, raLo));
    _mm_storeu_si128(p + 1, _mm_unpackhi_epi16(bgLo, raLo));
    _mm_storeu_si128(p + 2, _mm_unpacklo_epi16(bgHi, raHi));
    _mm_storeu_si128(p + 3, _mm_unpackhi_epi16(bgHi, raHi));
}

ZR_YUV_SSSE3 ZR_YUV_INLINE void Store48Ssse3(BYTE* out, __m128i b, __m128i g, __m128i r)
{
    for (int k = 0; k < 3; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), Interleave16(k, b, g, r));
}

// The terms of 8 chroma samples, each serving two pixels (16 pixels).
ZR_YUV_INLINE void ChromaPairs(const BYTE* cb, const BYTE* cr, Terms128& lo, Terms128& hi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero);
    const __m128i r16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero);
    Widen(ChromaTerms(c16, r16), lo, hi);
}

// The terms of 16 chroma samples, one per pixel.
ZR_YUV_INLINE void ChromaPerPixel(const BYTE* cb, const BYTE* cr, Terms128& lo, Terms128& hi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr));
    lo = ChromaTerms(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(r, zero));
    hi = ChromaTerms(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(r, zero));
}

ZR_YUV_INLINE __m128i Load16(const BYTE* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Pair420Sse2(BYTE* out0, BYTE* out1, const BYTE* y0, const BYTE* y1, const BYTE* cb, const BYTE* cr,
                 UINT n)
{
    UINT x = 0;
    for (; x + 16 <= n; x += 16)
    {
        Terms128 lo, hi;
        ChromaPairs(cb + x / 2, cr + x / 2, lo, hi);
        __m128i b, g, r;
        Bgr16(Load16(y0 + x), lo, hi, b, g, r);
        Store48Sse2(out0 + (size_t)x * 3, b, g, r);
        Bgr16(Load16(y1 + x), lo, hi, b, g, r);
        Store48Sse2(out1 + (size_t)x * 3, b, g, r);
    }
    kYuvRowsPlain.pair420(out0 + (size_t)x * 3, out1 + (size_t)x * 3, y0 + x, y1 + x, cb + x / 2, cr + x / 2,
                          n - x);
}

// The plain form's rows, for what is left after the vector steps.
void Row420PlainTail(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    kYuvRowsPlain.row420(out, y, cb, cr, n);
}

void Row420XPlainTail(DWORD* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    kYuvRowsPlain.row420x(out, y, cb, cr, n);
}

// A row 16 pixels at a time, stored by Store (kUnits elements of out a pixel); the rest by Tail.
template <class Px, size_t kUnits, void (*Store)(Px*, __m128i, __m128i, __m128i),
          void (*Tail)(Px*, const BYTE*, const BYTE*, const BYTE*, UINT)>
void Row420By16(Px* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    UINT x = 0;
    for (; x + 16 <= n; x += 16)
    {
        Terms128 lo, hi;
        ChromaPairs(cb + x / 2, cr + x / 2, lo, hi);
        __m128i b, g, r;
        Bgr16(Load16(y + x), lo, hi, b, g, r);
        Store(out + (size_t)x * kUnits, b, g, r);
    }
    Tail(out + (size_t)x * kUnits, y + x, cb + x / 2, cr + x / 2, n - x);
}

void Row420Sse2(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    Row420By16<BYTE, 3, &Store48Sse2, &Row420PlainTail>(out, y, cb, cr, n);
}

void Row420XSse2(DWORD* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    Row420By16<DWORD, 1, &Store64, &Row420XPlainTail>(out, y, cb, cr, n);
}

void Row444Sse2(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    UINT x = 0;
    for (; x + 16 <= n; x += 16)
    {
        Terms128 lo, hi;
        ChromaPerPixel(cb + x, cr + x, lo, hi);
        __m128i b, g, r;
        Bgr16(Load16(y + x), lo, hi, b, g, r);
        Store48Sse2(out + (size_t)x * 3, b, g, r);
    }
    kYuvRowsPlain.row444(out + (size_t)x * 3, y + x, cb + x, cr + x, n - x);
}

ZR_YUV_SSSE3 void Pair420Ssse3(BYTE* out0, BYTE* out1, const BYTE* y0, const BYTE* y1, const BYTE* cb,
                               const BYTE* cr, UINT n)
{
    UINT x = 0;
    for (; x + 16 <= n; x += 16)
    {
        Terms128 lo, hi;
        ChromaPairs(cb + x / 2, cr + x / 2, lo, hi);
        __m128i b, g, r;
        Bgr16(Load16(y0 + x), lo, hi, b, g, r);
        Store48Ssse3(out0 + (size_t)x * 3, b, g, r);
        Bgr16(Load16(y1 + x), lo, hi, b, g, r);
        Store48Ssse3(out1 + (size_t)x * 3, b, g, r);
    }
    kYuvRowsPlain.pair420(out0 + (size_t)x * 3, out1 + (size_t)x * 3, y0 + x, y1 + x, cb + x / 2, cr + x / 2,
                          n - x);
}

ZR_YUV_SSSE3 void Row420Ssse3(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    UINT x = 0;
    for (; x + 16 <= n; x += 16)
    {
        Terms128 lo, hi;
        ChromaPairs(cb + x / 2, cr + x / 2, lo, hi);
        __m128i b, g, r;
        Bgr16(Load16(y + x), lo, hi, b, g, r);
        Store48Ssse3(out + (size_t)x * 3, b, g, r);
    }
    kYuvRowsPlain.row420(out + (size_t)x * 3, y + x, cb + x / 2, cr + x / 2, n - x);
}

ZR_YUV_SSSE3 void Row444Ssse3(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    UINT x = 0;
    for (; x + 16 <= n; x += 16)
    {
        Terms128 lo, hi;
        ChromaPerPixel(cb + x, cr + x, lo, hi);
        __m128i b, g, r;
        Bgr16(Load16(y + x), lo, hi, b, g, r);
        Store48Ssse3(out + (size_t)x * 3, b, g, r);
    }
    kYuvRowsPlain.row444(out + (size_t)x * 3, y + x, cb + x, cr + x, n - x);
}

// ---- 32 pixels in 256-bit registers (AVX2) -------------------------------------------------------------
// The 256-bit unpack and pack instructions work within each 128-bit half, so a half holds pixels 0-15 and
// the other pixels 16-31: the low 16-bit unpack gives pixels 0-7 and 16-23, the high one 8-15 and 24-31.

struct Terms256
{
    __m256i ub, uvg, vr;
};

ZR_YUV_AVX2 ZR_YUV_INLINE Terms256 ChromaTerms256(__m256i cb16, __m256i cr16)
{
    const __m256i k128 = _mm256_set1_epi16(128);
    const __m256i u = _mm256_sub_epi16(cb16, k128);
    const __m256i v = _mm256_sub_epi16(cr16, k128);
    Terms256 t;
    t.ub = _mm256_mullo_epi16(u, _mm256_set1_epi16(129));
    t.uvg = _mm256_adds_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(25)),
                              _mm256_mullo_epi16(v, _mm256_set1_epi16(52)));
    t.vr = _mm256_mullo_epi16(v, _mm256_set1_epi16(102));
    return t;
}

ZR_YUV_AVX2 ZR_YUV_INLINE void Channels16(__m256i y16, const Terms256& t, __m256i& b, __m256i& g, __m256i& r)
{
    const __m256i yv =
        _mm256_mullo_epi16(_mm256_sub_epi16(y16, _mm256_set1_epi16(16)), _mm256_set1_epi16(74));
    b = _mm256_srai_epi16(_mm256_adds_epi16(yv, t.ub), 6);
    g = _mm256_srai_epi16(_mm256_subs_epi16(yv, t.uvg), 6);
    r = _mm256_srai_epi16(_mm256_adds_epi16(yv, t.vr), 6);
}

// 32 pixels from 32 luma bytes; lo serves pixels 0-7 and 16-23, hi 8-15 and 24-31. Each 128-bit half of
// b, g and r then holds 16 pixels in order.
ZR_YUV_AVX2 ZR_YUV_INLINE void Bgr32(__m256i y, const Terms256& lo, const Terms256& hi, __m256i& b,
                                     __m256i& g, __m256i& r)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i b0, g0, r0, b1, g1, r1;
    Channels16(_mm256_unpacklo_epi8(y, zero), lo, b0, g0, r0);
    Channels16(_mm256_unpackhi_epi8(y, zero), hi, b1, g1, r1);
    b = _mm256_packus_epi16(b0, b1);
    g = _mm256_packus_epi16(g0, g1);
    r = _mm256_packus_epi16(r0, r1);
}

ZR_YUV_AVX2 ZR_YUV_INLINE __m256i Interleave32(int k, __m256i b, __m256i g, __m256i r)
{
    const __m128i* m = reinterpret_cast<const __m128i*>(kInterleave.m[k]);
    const __m256i mb = _mm256_broadcastsi128_si256(_mm_load_si128(m));
    const __m256i mg = _mm256_broadcastsi128_si256(_mm_load_si128(m + 1));
    const __m256i mr = _mm256_broadcastsi128_si256(_mm_load_si128(m + 2));
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, mb), _mm256_shuffle_epi8(g, mg)),
                           _mm256_shuffle_epi8(r, mr));
}

// 96 bytes B, G, R of 32 pixels: each half interleaves its 16 pixels into 48 bytes, then the halves'
// 16-byte parts go out in order.
ZR_YUV_AVX2 ZR_YUV_INLINE void Store96(BYTE* out, __m256i b, __m256i g, __m256i r)
{
    const __m256i o0 = Interleave32(0, b, g, r); // bytes 0-15 and 48-63
    const __m256i o1 = Interleave32(1, b, g, r); // 16-31 and 64-79
    const __m256i o2 = Interleave32(2, b, g, r); // 32-47 and 80-95
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(o0, o1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(o2, o0, 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), _mm256_permute2x128_si256(o1, o2, 0x31));
}

ZR_YUV_AVX2 ZR_YUV_INLINE void Widen256(const Terms256& t, Terms256& lo, Terms256& hi)
{
    lo.ub = _mm256_unpacklo_epi16(t.ub, t.ub);
    hi.ub = _mm256_unpackhi_epi16(t.ub, t.ub);
    lo.uvg = _mm256_unpacklo_epi16(t.uvg, t.uvg);
    hi.uvg = _mm256_unpackhi_epi16(t.uvg, t.uvg);
    lo.vr = _mm256_unpacklo_epi16(t.vr, t.vr);
    hi.vr = _mm256_unpackhi_epi16(t.vr, t.vr);
}

ZR_YUV_AVX2 ZR_YUV_INLINE __m256i Load32(const BYTE* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The terms of 16 chroma samples, each serving two pixels (32 pixels): samples 0-7 in the low half and
// 8-15 in the high half, widened so that lo serves pixels 0-7 and 16-23, hi 8-15 and 24-31.
ZR_YUV_AVX2 ZR_YUV_INLINE void ChromaPairs256(const BYTE* cb, const BYTE* cr, Terms256& lo, Terms256& hi)
{
    const __m256i c16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb)));
    const __m256i r16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr)));
    Widen256(ChromaTerms256(c16, r16), lo, hi);
}

ZR_YUV_AVX2 void Pair420Avx2(BYTE* out0, BYTE* out1, const BYTE* y0, const BYTE* y1, const BYTE* cb,
                             const BYTE* cr, UINT n)
{
    UINT x = 0;
    for (; x + 32 <= n; x += 32)
    {
        Terms256 lo, hi;
        ChromaPairs256(cb + x / 2, cr + x / 2, lo, hi);
        __m256i b, g, r;
        Bgr32(Load32(y0 + x), lo, hi, b, g, r);
        Store96(out0 + (size_t)x * 3, b, g, r);
        Bgr32(Load32(y1 + x), lo, hi, b, g, r);
        Store96(out1 + (size_t)x * 3, b, g, r);
    }
    Pair420Ssse3(out0 + (size_t)x * 3, out1 + (size_t)x * 3, y0 + x, y1 + x, cb + x / 2, cr + x / 2, n - x);
}

// A row 32 pixels at a time, stored by Store (kUnits elements of out a pixel); the rest by Tail.
template <class Px, size_t kUnits, void (*Store)(Px*, __m256i, __m256i, __m256i),
          void (*Tail)(Px*, const BYTE*, const BYTE*, const BYTE*, UINT)>
ZR_YUV_AVX2 void Row420By32(Px* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    UINT x = 0;
    for (; x + 32 <= n; x += 32)
    {
        Terms256 lo, hi;
        ChromaPairs256(cb + x / 2, cr + x / 2, lo, hi);
        __m256i b, g, r;
        Bgr32(Load32(y + x), lo, hi, b, g, r);
        Store(out + (size_t)x * kUnits, b, g, r);
    }
    Tail(out + (size_t)x * kUnits, y + x, cb + x / 2, cr + x / 2, n - x);
}

ZR_YUV_AVX2 void Row420Avx2(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    Row420By32<BYTE, 3, &Store96, &Row420Ssse3>(out, y, cb, cr, n);
}

// 32 pixels of four bytes B, G, R, 255 from b, g and r whose halves hold pixels 0-15 and 16-31: the
// in-half unpacks give pixels 0-3 and 16-19, 4-7 and 20-23, 8-11 and 24-27, 12-15 and 28-31.
ZR_YUV_AVX2 ZR_YUV_INLINE void Store128(DWORD* out, __m256i b, __m256i g, __m256i r)
{
    const __m256i ff = _mm256_set1_epi8(-1);
    const __m256i bgLo = _mm256_unpacklo_epi8(b, g);
    const __m256i bgHi = _mm256_unpackhi_epi8(b, g);
    const __m256i raLo = _mm256_unpacklo_epi8(r, ff);
    const __m256i raHi = _mm256_unpackhi_epi8(r, ff);
    const __m256i p0 = _mm256_unpacklo_epi16(bgLo, raLo); // 0-3, 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(bgLo, raLo); // 4-7, 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(bgHi, raHi); // 8-11, 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(bgHi, raHi); // 12-15, 28-31
    __m256i* p = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(p, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(p + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(p + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(p + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
}

ZR_YUV_AVX2 void Row420XAvx2(DWORD* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    Row420By32<DWORD, 1, &Store128, &Row420XSse2>(out, y, cb, cr, n);
}

// Eight pixels a step where a row is stretched wider or narrowed by at most half: then any eight come from
// at most sixteen pixels in a row, which two loads and two lane permutes pick. Sparser columns are picked
// one by one. (The processor's gather instruction is slow on some processors.) The row must hold sixteen
// pixels after any index.
ZR_YUV_AVX2 void PickAvx2(DWORD* out, const DWORD* row, const UINT* idx, UINT n)
{
    UINT j = 0;
    if (n >= 8 && idx[n - 1] - idx[0] < 2 * n - 8)
    {
        const __m256i eight = _mm256_set1_epi32(8);
        for (; j + 8 <= n; j += 8)
        {
            const UINT first = idx[j];
            if (idx[j + 7] - first >= 16)
                break; // not as even as the whole row: the rest one by one
            const __m256i at = _mm256_sub_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(idx + j)), _mm256_set1_epi32((int)first));
            const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
            const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8));
            const __m256i fromLo = _mm256_permutevar8x32_epi32(lo, at);
            const __m256i fromHi = _mm256_permutevar8x32_epi32(hi, _mm256_sub_epi32(at, eight));
            const __m256i inLo = _mm256_cmpgt_epi32(eight, at); // at < 8: from the low eight
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_blendv_epi8(fromHi, fromLo, inLo));
        }
    }
    PickPlain(out + j, row, idx + j, n - j);
}

ZR_YUV_AVX2 void Row444Avx2(BYTE* out, const BYTE* y, const BYTE* cb, const BYTE* cr, UINT n)
{
    const __m256i zero = _mm256_setzero_si256();
    UINT x = 0;
    for (; x + 32 <= n; x += 32)
    {
        const __m256i c = Load32(cb + x);
        const __m256i r8 = Load32(cr + x);
        const Terms256 lo = ChromaTerms256(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(r8, zero));
        const Terms256 hi = ChromaTerms256(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(r8, zero));
        __m256i b, g, r;
        Bgr32(Load32(y + x), lo, hi, b, g, r);
        Store96(out + (size_t)x * 3, b, g, r);
    }
    Row444Ssse3(out + (size_t)x * 3, y + x, cb + x, cr + x, n - x);
}

} // namespace

// The 32-bit output needs no byte shuffles: the SSSE3 form's is the SSE2 one. Picking pixels has no vector
// form before the gather of AVX2.
const YuvRowConverters kYuvRowsSse2 = {&Pair420Sse2, &Row420Sse2, &Row444Sse2, &Row420XSse2, &PickPlain};
const YuvRowConverters kYuvRowsSsse3 = {&Pair420Ssse3, &Row420Ssse3, &Row444Ssse3, &Row420XSse2, &PickPlain};
const YuvRowConverters kYuvRowsAvx2 = {&Pair420Avx2, &Row420Avx2, &Row444Avx2, &Row420XAvx2, &PickAvx2};

BOOL YuvCpuHasSsse3()
{
    static const bool bHas = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return bHas ? TRUE : FALSE;
}

BOOL YuvCpuHasAvx2()
{
    // The processor's flag counts only when the system saves the wide registers; the compiler's check
    // asks both.
    static const bool bHas = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("ssse3") != 0;
    }();
    return bHas ? TRUE : FALSE;
}

#else

const YuvRowConverters kYuvRowsSse2 = {nullptr, nullptr, nullptr, nullptr, nullptr};
const YuvRowConverters kYuvRowsSsse3 = {nullptr, nullptr, nullptr, nullptr, nullptr};
const YuvRowConverters kYuvRowsAvx2 = {nullptr, nullptr, nullptr, nullptr, nullptr};

BOOL YuvCpuHasSsse3()
{
    return FALSE;
}

BOOL YuvCpuHasAvx2()
{
    return FALSE;
}

#endif
