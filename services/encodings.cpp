/*
 * Provides the byte transforms behind stored and transmitted values: a base-64 variant, CRC-32,
 * RC4 and a per-machine key. Stored private keys are RC4-enciphered with MachineKey, then base-64
 * encoded. StoredKeyCheck stores the key's CRC bytes the same way. StoredKeyCheckHolds decodes
 * both with the current machine key and compares them.
 */
#include "services/encodings.h"

#include <array>
#include <fstream>
#include <utility>

namespace quillcart {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.";
constexpr char kPad = '-';

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  // Every byte outside the 64-letter alphabet, the pad included, maps to -1, which Decode64 skips.
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

bool ReadMachineId(const char* path, std::string& id) {
  std::ifstream in(path);
  // Only the first line is read, and an empty first line counts as a failure.
  return static_cast<bool>(std::getline(in, id)) && !id.empty();
}

}  // namespace

void Encode64(const std::string& in, std::string& out) {
  out.clear();
  out.reserve((in.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < in.size(); i += 3) {
    // The last group may hold one or two bytes; missing bytes count as zero, and their output
    // letters become the pad.
    std::size_t n = in.size() - i < 3 ? in.size() - i : 3;
    unsigned b0 = static_cast<unsigned char>(in[i]);
    unsigned b1 = n > 1 ? static_cast<unsigned char>(in[i + 1]) : 0;
    unsigned b2 = n > 2 ? static_cast<unsigned char>(in[i + 2]) : 0;
    out += kAlphabet[b0 >> 2];
    out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out += n > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : kPad;
    // "ab" gives the indices 24, 22 and 8 and one pad: "YWI-".
    out += n > 2 ? kAlphabet[b2 & 63] : kPad;
  }
}

std::string Encode64(const std::string& in) {
  std::string out;
  Encode64(in, out);
  return out;
}

void Decode64(const std::string& in, std::string& out) {
  out.clear();
  unsigned d[4];
  int k = 0;
  for (char c : in) {
    // A NUL ends the input even when more characters follow it.
    if (c == '\0') break;
    int v = kDecodeTable[static_cast<unsigned char>(c)];
    if (v < 0) continue;
    d[k++] = static_cast<unsigned>(v);
    if (k == 4) {
      out += static_cast<char>((d[0] << 2) | (d[1] >> 4));
      out += static_cast<char>(((d[1] & 15) << 4) | (d[2] >> 2));
      out += static_cast<char>(((d[2] & 3) << 6) | d[3]);
      k = 0;
    }
  }
  if (k > 0) {
    for (int i = k; i < 4; ++i) d[i] = 0;
    out += static_cast<char>((d[0] << 2) | (d[1] >> 4));
    // Three leftover indices give two bytes, so "YWI" yields 97 and 98, which is "ab"; one or two
    // leftover indices give one byte.
    if (k == 3) out += static_cast<char>(((d[1] & 15) << 4) | (d[2] >> 2));
  }
}

std::string Decode64(const std::string& in) {
  std::string out;
  Decode64(in, out);
  return out;
}

std::uint32_t TextCrc32(const std::string& text) {
  std::uint32_t reg = 0;
  // Starting from 0 with no final inversion makes the CRC of the empty text 0.
  for (char c : text) reg = kCrcTable[(reg ^ static_cast<unsigned char>(c)) & 0xFF] ^ (reg >> 8);
  return reg;
}

std::string Rc4Text(const std::string& key, const std::string& input) {
  if (key.empty()) return input;
  unsigned char s[256];
  for (int x = 0; x < 256; ++x) s[x] = static_cast<unsigned char>(x);
  unsigned j = 0;
  for (unsigned x = 0; x < 256; ++x) {
    // The key repeats over the 256 steps, so all of its bytes, NULs included, take part.
    j = (j + s[x] + static_cast<unsigned char>(key[x % key.size()])) & 0xFF;
    std::swap(s[x], s[j]);
  }
  std::string out = input;
  unsigned i = 0;
  j = 0;
  for (char& c : out) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    // XOR with the same key stream undoes itself, so one call enciphers and the same call with the
    // same key deciphers.
    c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) & 0xFF]);
  }
  return out;
}

namespace {
MachineKeySource& CurrentMachineKeySource() {
  // Built on first use and kept for the program's life; SetMachineKeySource replaces it.
  static MachineKeySource source;
  return source;
}
}  // namespace

void SetMachineKeySource(MachineKeySource source) { CurrentMachineKeySource() = std::move(source); }

std::string MachineKey() {
  // A set source wins, and the machine id files are not read.
  if (CurrentMachineKeySource()) return CurrentMachineKeySource()();
  std::string id;
  if (!ReadMachineId("/etc/machine-id", id) && !ReadMachineId("/var/lib/dbus/machine-id", id))
    id = "quillcart";
  std::uint32_t h = 2166136261u;
  for (char c : id) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  std::string key(4, '\0');
  for (int b = 0; b < 4; ++b) key[b] = static_cast<char>((h >> (8 * b)) & 0xFF);
  return key;
}

std::string EncodeStoredKey(const std::string& private_key) {
  if (private_key.empty()) return {};
  return Encode64(Rc4Text(MachineKey(), private_key));
}

std::string DecodeStoredKey(const std::string& stored) {
  return Rc4Text(MachineKey(), Decode64(stored));
}

namespace {
std::string CrcBytes(const std::string& text) {
  std::uint32_t crc = TextCrc32(text);
  std::string bytes(4, '\0');
  for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>((crc >> (8 * b)) & 0xFF);
  return bytes;
}
}  // namespace

std::string StoredKeyCheck(const std::string& private_key) {
  if (private_key.empty()) return {};
  return EncodeStoredKey(CrcBytes(private_key));
}

bool StoredKeyCheckHolds(const std::string& stored, const std::string& check) {
  if (check.empty()) return true;
  // Both texts are decoded with the current machine key. The check's CRC bytes must equal the CRC
  // of whatever the stored key now decodes to.
  return DecodeStoredKey(check) == CrcBytes(DecodeStoredKey(stored));
}

}  // namespace quillcart
