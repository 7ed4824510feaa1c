#pragma once

// Byte transforms that carry any byte value, or protected values, inside
// HTML hidden fields, URL queries and stored texts. None of them fails.

#include <cstdint>
#include <functional>
#include <string>

namespace quillcart {

// Base 64 with the alphabet A-Z a-z 0-9 "," "." and the padding "-".
// `out` is emptied first.
void Encode64(const std::string& in, std::string& out);
std::string Encode64(const std::string& in);

// The reverse; characters outside the alphabet are skipped and a lone
// trailing index still yields one byte. `out` is emptied first.
void Decode64(const std::string& in, std::string& out);
std::string Decode64(const std::string& in);

// CRC-32 of the reflected table 0xEDB88320, started at 0 and not inverted.
std::uint32_t TextCrc32(const std::string& text);

// RC4 with the key's every byte (NULs included). The key must hold 1 to 255
// bytes; an empty key returns the input unchanged.
std::string Rc4Text(const std::string& key, const std::string& input);

// Four bytes that identify this machine, the same on every call: the first
// four bytes of an FNV-1a hash of /etc/machine-id (else
// /var/lib/dbus/machine-id), least significant byte first; a fixed value when
// neither can be read.
std::string MachineKey();

// Where MachineKey comes from: an empty function restores the machine's own.
// Not thread-safe; tests set it to stand for another computer.
using MachineKeySource = std::function<std::string()>;
void SetMachineKeySource(MachineKeySource source);

// The merchant's private key as kept in the store, and back.
std::string EncodeStoredKey(const std::string& private_key);
std::string DecodeStoredKey(const std::string& stored);

// The check kept beside a stored private key: the key's CRC-32 (four bytes,
// least significant first) in the stored form, so it says nothing of the key
// in the clear. The empty key gives the empty text.
std::string StoredKeyCheck(const std::string& private_key);

// True when `stored` (an EncodeStoredKey text) still decodes to the key that
// `check` was made for. A key stored on another computer, or before this
// computer's identity changed, decodes to other bytes and fails. An empty
// check (a key stored before checks were kept) cannot tell and holds.
bool StoredKeyCheckHolds(const std::string& stored, const std::string& check);

}  // namespace quillcart
