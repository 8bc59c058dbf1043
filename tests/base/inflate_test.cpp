// The artwork's decoder against zlib's own deflate as the oracle, on broken
// streams, and on the packed artwork the exe carries.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>

#include "base/inflate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a whole buffer through zlib's deflate (`level` >= 0) or inflate.
Bytes Zlib(const Bytes& in, std::size_t room, int level = -1, int strategy = 0) {
  z_stream z{};
  bool packing = level >= 0;
  EXPECT_EQ(packing ? deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy) : inflateInit2(&z, -15),
            Z_OK);
  Bytes out(room);
  z.next_in = const_cast<Bytes::value_type*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(packing ? deflate(&z, Z_FINISH) : inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  packing ? deflateEnd(&z) : inflateEnd(&z);
  return out;
}

Bytes Deflate(const Bytes& in, int level, int strategy) {
  // Roomy enough for stored blocks too.
  return Zlib(in, compressBound(in.size()) + in.size() / 100 + 1024, level, strategy);
}

Bytes Inflated(const Bytes& packed, std::size_t limit = 1u << 24) {
  Bytes out;
  EXPECT_TRUE(base::Inflate(packed.data(), packed.size(), out, limit));
  return out;
}

bool Refused(const Bytes& packed, std::size_t limit = 1u << 24) {
  Bytes out;
  return !base::Inflate(packed.data(), packed.size(), out, limit);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Inputs that lead the encoder into each kind of block and copy.
std::vector<std::pair<const char*, Bytes>> Inputs() {
  std::mt19937 random(7);
  Bytes noise(70000), picture, words, skewed(60000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  // Byte k about half as often as k - 1: codes up to the longest deflate has,
  // past the decoder's one-look-up table.
  for (auto& b : skewed) b = static_cast<std::uint8_t>(__builtin_ctz(random() | 0x80000000u));
  for (int row = 0; row < 350; ++row)  // long runs with some texture, as the artwork has
    for (int x = 0; x < 500; ++x)
      picture.push_back(static_cast<std::uint8_t>(x < 250 ? (row / 7 + (x * row) % 5) : 0));
  for (int i = 0; i < 3000; ++i) {
    std::string word = std::to_string(i * i % 977) + ":Ostvane ";
    words.insert(words.end(), word.begin(), word.end());
  }
  return {{"empty", {}},
          {"one byte", {0x42}},
          {"short text", Text("INI=Kallomere.ini")},
          {"a byte repeated (overlapping copies)", Bytes(100000, 0xab)},
          {"picture rows", picture},
          {"words", words},
          {"skewed bytes (long codes)", skewed},
          {"noise (stored blocks)", noise}};
}

}  // namespace

TEST(Inflate, DecodesWhatZlibEncodes) {
  struct Mode {
    const char* name;
    int level, strategy;
  } modes[] = {{"stored", 0, Z_DEFAULT_STRATEGY},   {"fast", 1, Z_DEFAULT_STRATEGY},
               {"best", 9, Z_DEFAULT_STRATEGY},     {"fixed codes", 9, Z_FIXED},
               {"Huffman only", 9, Z_HUFFMAN_ONLY}, {"runs", 9, Z_RLE}};
  for (const auto& [name, input] : Inputs()) {
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(name) + ", " + mode.name);
      EXPECT_EQ(Inflated(Deflate(input, mode.level, mode.strategy)), input);
    }
  }
}

// A stored block after a Huffman block: the stored block starts at the
// next byte boundary, however many bytes the decoder had already read ahead.
TEST(Inflate, DecodesAStoredBlockAfterAHuffmanBlock) {
  std::mt19937 random(11);
  for (int round = 0; round < 212; ++round) {
    SCOPED_TRACE(round);
    Bytes head, tail(50 + random() % 400);
    for (int i = 0, n = 1 + static_cast<int>(random() % 300); i < n; ++i)
      head.push_back(static_cast<std::uint8_t>("Ostvane "[random() % 8]));
    for (auto& b : tail) b = static_cast<std::uint8_t>(random());
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes packed(4096);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    z.next_in = head.data();
    z.avail_in = static_cast<uInt>(head.size());
    ASSERT_EQ(deflate(&z, Z_BLOCK), Z_OK);
    // Level 0 from here on: what follows goes into stored blocks.
    ASSERT_EQ(deflateParams(&z, 0, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = tail.data();
    z.avail_in = static_cast<uInt>(tail.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    Bytes whole = head;
    whole.insert(whole.end(), tail.begin(), tail.end());
    ASSERT_EQ(Zlib(packed, whole.size()), whole);
    EXPECT_EQ(Inflated(packed), whole);
  }
}

TEST(Inflate, AppendsToWhatIsThereAndKeepsToTheLimit) {
  Bytes input = Text("Quellfront:Ostvane");
  Bytes packed = Deflate(input, 9, Z_DEFAULT_STRATEGY);
  Bytes out = Text(">");
  ASSERT_TRUE(base::Inflate(packed.data(), packed.size(), out, 1 + input.size()));
  EXPECT_EQ(out, Text(">Quellfront:Ostvane"));

  for (int level : {0, 9}) {
    Bytes big(5000, 7);
    Bytes stream = Deflate(big, level, Z_DEFAULT_STRATEGY);
    EXPECT_EQ(Inflated(stream, big.size()).size(), big.size()) << level;
    EXPECT_TRUE(Refused(stream, big.size() - 1)) << level;
  }
}

TEST(Inflate, RefusesBrokenStreams) {
  Bytes words;
  for (const auto& [name, input] : Inputs())
    if (std::string(name) == "words") words = input;
  for (int level : {0, 9}) {
    Bytes whole = Deflate(words, level, Z_DEFAULT_STRATEGY);
    // Every cut: the decoder must notice the end, never read past it.
    for (std::size_t cut = 0; cut < whole.size(); cut += (cut < 64 ? 1 : 97))
      EXPECT_TRUE(Refused(Bytes(whole.begin(), whole.begin() + cut))) << level << " cut " << cut;
  }

  struct Case {
    const char* name;
    Bytes stream;
  } cases[] = {
      {"block type 3", {0x07}},
      {"stored length and its complement disagree", {0x01, 0x05, 0x00, 0xfa, 0xfe, 1, 2, 3, 4, 5}},
      {"stored length beyond the data", {0x01, 0x05, 0x00, 0xfa, 0xff, 1, 2}},
      // Fixed codes: length 3 at distance 1 with nothing written yet.
      {"copy from before the start", {0x03, 0x02, 0x00}},
      // Fixed codes: literal/length symbol 286, which has no meaning.
      {"length symbol out of range", {0x1b, 0x03}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Refused(c.stream)) << c.name;
}

TEST(Inflate, ThePackedArtworkIsAn8BitPictureOf500By350) {
  std::ifstream file(OSTVANE_SOURCE_DIR "/resources/artwork.dib.deflate", std::ios::binary);
  Bytes packed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(packed.empty());
  Bytes dib = Inflated(packed);

  // zlib's reading of the same stream.
  Bytes expected = Zlib(packed, dib.size() + 1);
  EXPECT_EQ(dib, expected);

  auto word = [&](std::size_t at) {
    return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24;
  };
  ASSERT_EQ(dib.size(), 40u + 1024u + 500u * 350u);
  EXPECT_EQ(word(0), 40);
  EXPECT_EQ(word(4), 500);
  EXPECT_EQ(word(8), 350);
  EXPECT_EQ(dib[14], 8);   // bits per pixel
  EXPECT_EQ(word(16), 0);  // uncompressed rows
}
