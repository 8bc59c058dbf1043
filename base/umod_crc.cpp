#include "base/umod_crc.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define OSTVANE_CRC_FOLDING 1
#endif

namespace base {

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

// Eight tables: eight bytes a step ("slicing by 8"), four times the speed of
// one table.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : c << 1;
    tables[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
  return tables;
}

std::uint32_t Be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

#ifdef OSTVANE_CRC_FOLDING

// x^n mod P: folding a block n bits forward multiplies it by this.
constexpr std::uint64_t PowerModP(unsigned n) {
  std::uint32_t r = 1;  // x^0
  for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
  return r;
}

// A 128-bit block, first byte highest, stands for a polynomial A of degree
// below 128. Folding it n bits forward: A*x^n = H*x^(n+64) + L*x^n, and each
// half times its power mod P (degree below 32) fits 128 bits again, so the
// running value stays congruent mod P to the message so far.
__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i block, __m128i powers) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, powers, 0x11),
                       _mm_clmulepi64_si128(block, powers, 0x00));
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Load(const unsigned char* p,
                                                            __m128i reverse) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

#endif

}  // namespace

std::uint32_t UmodCrcByTables(std::uint32_t crc, const void* data, std::size_t size) {
  static const CrcTables t = MakeCrcTables();
  const auto* p = static_cast<const unsigned char*>(data);
  for (; size >= 8; size -= 8, p += 8) {
    std::uint32_t a = crc ^ Be32(p), b = Be32(p + 4);
    crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xff] ^ t[5][(a >> 8) & 0xff] ^ t[4][a & 0xff] ^
          t[3][b >> 24] ^ t[2][(b >> 16) & 0xff] ^ t[1][(b >> 8) & 0xff] ^ t[0][b & 0xff];
  }
  for (; size > 0; --size, ++p) crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p];
  return crc;
}

#ifdef OSTVANE_CRC_FOLDING

bool CrcCanFold() {
  // The processor's own answer (CPUID leaf 1: ECX bit 1 carry-less multiply,
  // bit 9 SSSE3); the compiler's feature query links a whole table of every
  // processor it knows for these two bits.
  unsigned eax, ebx, ecx, edx;
  static const bool can =
      __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) && (ecx & bit_SSSE3);
  return can;
}

// Four blocks of 16 bytes a step, each folded 512 bits forward onto the next
// four; at the end the four fold into one, and the tables turn that last
// block (and the bytes short of a block) into the CRC.
__attribute__((target("pclmul,ssse3"))) std::uint32_t UmodCrcByFolding(std::uint32_t crc,
                                                                       const void* data,
                                                                       std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  if (size < 64) return UmodCrcByTables(crc, p, size);
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i by512 = _mm_set_epi64x(static_cast<long long>(PowerModP(512 + 64)),
                                       static_cast<long long>(PowerModP(512)));
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(PowerModP(128 + 64)),
                                       static_cast<long long>(PowerModP(128)));
  // The running CRC stands for the message's first 32 bits turned over.
  __m128i x0 = _mm_xor_si128(Load(p, reverse), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
  __m128i x1 = Load(p + 16, reverse), x2 = Load(p + 32, reverse), x3 = Load(p + 48, reverse);
  p += 64, size -= 64;
  for (; size >= 64; p += 64, size -= 64) {
    x0 = _mm_xor_si128(Fold(x0, by512), Load(p, reverse));
    x1 = _mm_xor_si128(Fold(x1, by512), Load(p + 16, reverse));
    x2 = _mm_xor_si128(Fold(x2, by512), Load(p + 32, reverse));
    x3 = _mm_xor_si128(Fold(x3, by512), Load(p + 48, reverse));
  }
  x1 = _mm_xor_si128(Fold(x0, by128), x1);
  x2 = _mm_xor_si128(Fold(x1, by128), x2);
  x3 = _mm_xor_si128(Fold(x2, by128), x3);
  for (; size >= 16; p += 16, size -= 16) x3 = _mm_xor_si128(Fold(x3, by128), Load(p, reverse));
  // The block is congruent to the message so far; its CRC from zero is the
  // message's.
  alignas(16) unsigned char last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), _mm_shuffle_epi8(x3, reverse));
  return UmodCrcByTables(UmodCrcByTables(0, last, 16), p, size);
}

#else

bool CrcCanFold() { return false; }
std::uint32_t UmodCrcByFolding(std::uint32_t crc, const void* data, std::size_t size) {
  return UmodCrcByTables(crc, data, size);
}

#endif

std::uint32_t UmodCrc(std::uint32_t crc, const void* data, std::size_t size) {
  return CrcCanFold() ? UmodCrcByFolding(crc, data, size) : UmodCrcByTables(crc, data, size);
}

namespace {

std::uint32_t Times(const std::uint32_t (&matrix)[32], std::uint32_t vector) {
  std::uint32_t sum = 0;
  for (int i = 0; vector; ++i, vector >>= 1)
    if (vector & 1) sum ^= matrix[i];
  return sum;
}

}  // namespace

UmodCrcCombiner::UmodCrcCombiner() {
  // One zero bit: every bit moves up one place; the top one comes back as
  // the polynomial.
  for (int i = 0; i < 31; ++i) powers_[0][i] = 1u << (i + 1);
  powers_[0][31] = 0x04C11DB7u;
  for (int k = 1; k < 67; ++k)
    for (int i = 0; i < 32; ++i) powers_[k][i] = Times(powers_[k - 1], powers_[k - 1][i]);
}

std::uint32_t UmodCrcCombiner::Combine(std::uint32_t crc, std::uint32_t tail,
                                       std::uint64_t length) const {
  // Carried over the piece's bits as over that many zero bits, then the
  // piece's own part added.
  for (int k = 3; length; ++k, length >>= 1)
    if (length & 1) crc = Times(powers_[k], crc);
  return crc ^ tail;
}

}  // namespace base
