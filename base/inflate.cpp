/*
 * Turns a raw deflate stream into bytes, block by block, until one marked last. Inflate reads a
 * block's type and either copies stored bytes or calls Fixed or Dynamic, which build two Huffman
 * tables and share Codes for the literals and copies. One BitReader runs through the whole stream,
 * so a step must leave it just after the bits it used. Failure comes up as -1 from the reader and
 * Decode and as false above them; bytes decoded before it stay in `out`.
 */
#include "base/inflate.h"

#include <algorithm>

namespace base {
namespace {

constexpr int kMaxBits = 15;
// Codes this long or shorter are found in one table look-up; longer ones
// (rare) bit by bit.
constexpr int kFastBits = 9;

class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next `n` bits, least significant first; -1 past the end.
  int Get(int n) {
    // The largest request here is 16 bits, so at most 15 are held when a byte is added, and 32
    // bits are room enough. If the input runs out, the bits already held stay where they are.
    while (count_ < n) {
      if (pos_ == size_) return -1;
      buffer_ |= static_cast<std::uint32_t>(data_[pos_++]) << count_;
      count_ += 8;
    }
    int value = static_cast<int>(buffer_ & ((1u << n) - 1));
    buffer_ >>= n;
    count_ -= n;
    return value;
  }

  // Makes at least `n` bits ready where the data has them; how many are.
  int Fill(int n) {
    while (count_ < n && pos_ < size_) {
      buffer_ |= static_cast<std::uint32_t>(data_[pos_++]) << count_;
      count_ += 8;
    }
    return count_;
  }
  // The ready bits, zeros beyond them.
  std::uint32_t Peek() const { return buffer_; }
  void Drop(int n) {
    buffer_ >>= n;
    count_ -= n;
  }

  // Stored blocks start on a byte boundary. Whole bytes already taken into
  // the buffer belong to the block: they go back to the input.
  void DropToByte() {
    // With 13 bits left, one whole byte goes back and the other 5, the rest of a byte already
    // begun, are dropped.
    pos_ -= static_cast<std::size_t>(count_ / 8);
    buffer_ = 0;
    count_ = 0;
  }
  // Copies past the bit buffer, which must therefore be empty: DropToByte followed by two 16-bit
  // reads leaves it so.
  bool Bytes(std::size_t n, std::vector<std::uint8_t>& out) {
    if (size_ - pos_ < n) return false;
    out.insert(out.end(), data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};

// Canonical Huffman code: how many codes of each length, and the symbols in
// code order; `fast` maps the next kFastBits bits to length << 9 | symbol
// for the short codes, 0 for the rest.
struct Huffman {
  std::uint16_t count[kMaxBits + 1];
  std::uint16_t symbol[288];
  std::uint16_t fast[1 << kFastBits];
};

// Takes one code length per symbol, 0 for a symbol without a code. Lengths 2, 1, 3, 3 for symbols
// 0 to 3 give the order 1, 0, 2, 3 and the codes 0, 10, 110, 111. Lengths that leave some codes
// unused are accepted; Decode fails if such a code turns up.
bool Build(Huffman& h, const std::uint8_t* lengths, int n) {
  std::fill(std::begin(h.count), std::end(h.count), 0);
  for (int s = 0; s < n; ++s) h.count[lengths[s]]++;
  h.count[0] = 0;
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    // The codes still free double with each added bit, less those used: three codes of length 1
    // give 2 - 3 = -1.
    left = (left << 1) - h.count[len];
    if (left < 0) return false;  // more codes than the lengths allow
  }
  std::uint16_t offset[kMaxBits + 1];
  offset[1] = 0;
  for (int len = 1; len < kMaxBits; ++len) offset[len + 1] = offset[len] + h.count[len];
  for (int s = 0; s < n; ++s)
    if (lengths[s]) h.symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);

  // Codes are sent first bit first, so a short code's table slots are its
  // bits reversed, followed by every value of the bits after it.
  std::fill(std::begin(h.fast), std::end(h.fast), 0);
  int code = 0, index = 0;
  for (int len = 1; len <= kFastBits; ++len) {
    for (int i = 0; i < h.count[len]; ++i, ++code, ++index) {
      int reversed = 0;
      for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
      // Code 10 of length 2 reverses to 01, so slots 1, 5, 9 and so on up to 509 get this entry.
      // The length is at least 1, so a filled slot is not 0.
      auto entry = static_cast<std::uint16_t>(len << 9 | h.symbol[index]);
      for (int slot = reversed; slot < (1 << kFastBits); slot += 1 << len) h.fast[slot] = entry;
    }
    code <<= 1;
  }
  return true;
}

int Decode(BitReader& bits, const Huffman& h) {
  int ready = bits.Fill(kFastBits);
  unsigned entry = h.fast[bits.Peek() & ((1u << kFastBits) - 1)];
  // Peek shows zeros past the end of the input, so an entry longer than the ready bits matched
  // bits that are not there; the loop below then runs into the end and fails.
  if (entry && static_cast<int>(entry >> 9) <= ready) {
    bits.Drop(static_cast<int>(entry >> 9));
    return static_cast<int>(entry & 511);
  }
  // Starts again at the code's first bit, as Fill consumed nothing. `first` is the lowest code of
  // the current length, `index` the place of its symbol. With the codes 0, 10, 110, 111, the bits
  // 110 miss at lengths 1 and 2; at 3, code 6 less first 6 gives place 2 + 0.
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    int bit = bits.Get(1);
    if (bit < 0) return -1;
    code |= bit;
    int count = h.count[len];
    if (code - first < count) return h.symbol[index + code - first];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs out.size() <= limit on entry and keeps it so, or `limit - out.size()` would wrap round.
bool Codes(BitReader& bits, const Huffman& literals, const Huffman& distances,
           std::vector<std::uint8_t>& out, std::size_t limit) {
  for (;;) {
    int symbol = Decode(bits, literals);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (out.size() >= limit) return false;
      out.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return true;
    symbol -= 257;
    if (symbol >= 29) return false;
    // Symbol 266 is entry 9: base 13 and one extra bit, so 13 or 14. Entries without extra bits
    // ask for 0 bits and get 0.
    int extra = bits.Get(kLengthExtra[symbol]);
    if (extra < 0) return false;
    std::size_t length = kLengthBase[symbol] + extra;
    symbol = Decode(bits, distances);
    if (symbol < 0 || symbol >= 30) return false;
    extra = bits.Get(kDistanceExtra[symbol]);
    if (extra < 0) return false;
    std::size_t distance = kDistanceBase[symbol] + extra;
    if (distance > out.size() || length > limit - out.size()) return false;
    std::size_t at = out.size();
    out.resize(at + length);
    // Byte by byte: a copy may overlap what it writes.
    std::uint8_t* to = out.data() + at;
    // Worked out after the resize, which may move the buffer. Distance 1 with length 5 repeats the
    // last byte five times.
    const std::uint8_t* from = to - distance;
    for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

bool Fixed(BitReader& bits, std::vector<std::uint8_t>& out, std::size_t limit) {
  std::uint8_t lengths[288];
  std::fill(lengths, lengths + 144, 8);
  std::fill(lengths + 144, lengths + 256, 9);
  std::fill(lengths + 256, lengths + 280, 7);
  std::fill(lengths + 280, lengths + 288, 8);
  Huffman literals, distances;
  Build(literals, lengths, 288);
  std::fill(lengths, lengths + 30, 5);
  // Five bits make 32 codes, of which 30 are given a symbol; the other two match nothing in
  // Decode.
  Build(distances, lengths, 30);
  return Codes(bits, literals, distances, out, limit);
}

bool Dynamic(BitReader& bits, std::vector<std::uint8_t>& out, std::size_t limit) {
  int literalCount = bits.Get(5);
  int distanceCount = bits.Get(5);
  int lengthCount = bits.Get(4);
  if (literalCount < 0 || distanceCount < 0 || lengthCount < 0) return false;
  literalCount += 257;
  distanceCount += 1;
  lengthCount += 4;
  // The 5-bit fields reach 288 and 32, more than `lengths` has room for.
  if (literalCount > 286 || distanceCount > 30) return false;
  static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};
  std::uint8_t lengths[286 + 30] = {};
  for (int i = 0; i < lengthCount; ++i) {
    int length = bits.Get(3);
    if (length < 0) return false;
    lengths[kOrder[i]] = static_cast<std::uint8_t>(length);
  }
  Huffman lengthCode;
  if (!Build(lengthCode, lengths, 19)) return false;
  std::fill(lengths, lengths + 19, 0);
  // Literal and distance lengths are read as one run, so a repeat may cross from the first into
  // the second.
  int total = literalCount + distanceCount;
  for (int i = 0; i < total;) {
    int symbol = Decode(bits, lengthCode);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t value = 0;
    int repeat;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = bits.Get(2);
      if (repeat >= 0) repeat += 3;
    } else if (symbol == 17) {
      repeat = bits.Get(3);
      if (repeat >= 0) repeat += 3;
    } else {
      repeat = bits.Get(7);
      if (repeat >= 0) repeat += 11;
    }
    if (repeat < 0 || i + repeat > total) return false;
    while (repeat--) lengths[i++] = value;
  }
  if (lengths[256] == 0) return false;  // no end-of-block code
  Huffman literals, distances;
  if (!Build(literals, lengths, literalCount) ||
      !Build(distances, lengths + literalCount, distanceCount))
    return false;
  return Codes(bits, literals, distances, out, limit);
}

}  // namespace

// `limit` includes what `out` holds on entry. Input after the last block is not looked at.
bool Inflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
             std::size_t limit) {
  if (out.size() > limit) return false;
  BitReader bits(data, size);
  for (;;) {
    int last = bits.Get(1);
    int type = bits.Get(2);
    bool ok = false;
    if (type == 0) {
      bits.DropToByte();
      int low = bits.Get(16);
      int check = bits.Get(16);
      // The length comes twice, the second time with its bits inverted: 5 goes with 0xFFFA.
      if (low < 0 || check < 0 || (low ^ 0xffff) != check) return false;
      if (static_cast<std::size_t>(low) > limit - out.size()) return false;
      ok = bits.Bytes(static_cast<std::size_t>(low), out);
    } else if (type == 1) {
      ok = Fixed(bits, out, limit);
    } else if (type == 2) {
      ok = Dynamic(bits, out, limit);
    }
    if (!ok || last < 0) return false;
    if (last == 1) return true;
  }
}

}  // namespace base
