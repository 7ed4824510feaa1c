#pragma once

// The configuration store: registry semantics (roots, backslash key paths,
// text values, names matched without regard to letter case) kept in one
// SQLite file. Nothing is cached: every read and every write goes to the file
// at once, so a value written by one process is seen by the next read in any
// other. Each read and each write is whole; a store another program holds
// locked is waited for, as told below. Texts are Windows-1252 bytes.
//
// The process keeps one connection to the file between calls, used by one
// thread at a time; any thread may call. Each call works the path out
// again, so a changed environment is followed at once. A store file deleted
// or replaced by another program is left at the next call; one moved away
// whole is still read until the next write, which always goes to the file
// the path names. A fork closes the connection first; parent and child
// open their own.
//
// The file is named by the environment variable QUILLCART_STORE when it is
// set, otherwise it is $XDG_CONFIG_HOME/quillcart/store.db (or
// ~/.config/quillcart/store.db; a relative XDG_CONFIG_HOME is ignored); folders
// are created as needed by the first write. A read never creates a file: it
// finds a missing store empty, and reads a store the user may not write
// (file or folder) without leaving files of that user beside it. A file that
// cannot be opened or is not a database is
// reported on standard error in one line, once per file and process; reads
// then give the empty text and writes a non-zero status. Such a file is never
// overwritten. A store that another program keeps locked past the wait
// (QUILLCART_STORE_WAIT_MS milliseconds when set, else 10 seconds) gives
// kStatusStoreBusy, a disk without room kStatusDiskFull, a damaged file
// kStatusBadStore.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillcart {

// Roots, with the values the registry gives them. A root of 0 means the
// machine root.
constexpr std::uint32_t kMachineRoot = 0x80000002u;  // HKEY_LOCAL_MACHINE
constexpr std::uint32_t kUserRoot = 0x80000001u;     // HKEY_CURRENT_USER

// Status codes are the registry's error codes: 0 is success.
constexpr long kStatusOk = 0;
constexpr long kStatusNotFound = 2;          // ERROR_FILE_NOT_FOUND
constexpr long kStatusAccessDenied = 5;      // ERROR_ACCESS_DENIED
constexpr long kStatusInvalidParameter = 87; // ERROR_INVALID_PARAMETER
constexpr long kStatusStoreBusy = 32;        // ERROR_SHARING_VIOLATION: another program holds the store
constexpr long kStatusDiskFull = 112;        // ERROR_DISK_FULL
constexpr long kStatusBadStore = 1009;       // ERROR_BADDB: the file is damaged or not a store
constexpr long kStatusStoreCannotOpen = 1011; // ERROR_CANTOPEN: no file can be opened there
constexpr long kStatusStoreIoFailed = 1016;  // ERROR_REGISTRY_IO_FAILED

// Key paths of the store, kept in one place.
inline constexpr const char* kProductKeyPath = "Software\\Oxmoor, Inc.\\Quillcart";
inline constexpr const char* kToolbarKeyPath = "SOFTWARE\\Oxmoor, Inc.\\Quillcart";

// Account values of the security settings, written by the security dialog
// and read by the purchase button writer and reader.
inline constexpr const char* kSecurityValueName = "Security";
inline constexpr const char* kEncryptionKeyValueName = "EncryptionKey";
inline constexpr const char* kEncryptionKeyCheckValueName = "EncryptionKeyCheck";

// The file the store lives in, as described above.
std::string StorePath();

// The registry's bounds on key paths: a key name holds at most 255
// characters and a path at most 512 keys. Paths beyond them are refused with
// kStatusInvalidParameter and one line on standard error, before the store
// file is touched.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxKeyDepth = 512;

// Why `key_path` cannot name a key, or the empty text when it can: it must
// not be empty, have no empty component (two backslashes in a row, a leading
// or trailing backslash), no NUL, and keep within the bounds above.
std::string KeyPathProblem(const std::string& key_path);

// True when KeyPathProblem finds nothing.
bool IsValidKeyPath(const std::string& key_path);

// Reads a value. `text` is emptied first and stays empty on any failure; on
// success it holds the data up to its first NUL. Returns kStatusNotFound for a
// missing key or value, kStatusInvalidParameter for a key path that a write
// would refuse, kStatusBadStore when the store cannot be used.
long ReadRegistryText(std::uint32_t root, const std::string& key_path,
                      const std::string& name, std::string& text);

// Writes a value, creating the key path (and every key above it) when needed.
// A store file the user may not write gives kStatusAccessDenied.
// The empty text creates the value with no data. A key path with an empty
// component (two backslashes in a row, a leading or trailing backslash) or an
// empty key path is refused with kStatusInvalidParameter.
long WriteRegistryText(std::uint32_t root, const std::string& key_path,
                       const std::string& name, const std::string& text);

// One named value, for the reads and writes of many values at once.
struct StoreValue {
  std::string name;
  std::string text;
};

// Writes every value under one key in one transaction on one open: all of
// them or none, also when the process dies half way. Returns the failing
// status, 0 when all were written.
long WriteRegistryTexts(std::uint32_t root, const std::string& key_path,
                        const std::vector<StoreValue>& values);

// Reads the named values under one key with one open, as one state of the
// store; a missing one (or any failure) reads as the empty text. The answer
// has one text per name, in order.
std::vector<std::string> ReadRegistryTexts(std::uint32_t root, const std::string& key_path,
                                           const std::vector<std::string>& names);

// Every value under one key, in the order of their names (letter case
// ignored), each with the spelling it was written with. A missing key or any
// failure gives no values.
std::vector<StoreValue> ReadRegistryKeyValues(std::uint32_t root, const std::string& key_path);

// Key paths of the page editor's menus and commands under the user root.
inline constexpr const char* kEditorMenusKeyPath = "Software\\Microsoft\\FrontPage\\Editor\\Init Menus";
inline constexpr const char* kEditorCommandsKeyPath = "Software\\Microsoft\\FrontPage\\Editor\\Init Commands";

// True when the key exists under the root (it was created by a write).
bool RegistryKeyExists(std::uint32_t root, const std::string& key_path);

// Deletes a key with its values and every key below it. kStatusNotFound when
// it does not exist. Only the installer removes keys.
long DeleteRegistryKey(std::uint32_t root, const std::string& key_path);

// Deletes one value. kStatusNotFound when it does not exist. Only the
// installer removes values.
long DeleteRegistryValue(std::uint32_t root, const std::string& key_path, const std::string& name);

// Closes the connection the process keeps, so that another program may be
// the only one using the file (the last to close may fold the log in and
// remove it). The next call opens the file again.
void CloseStore();

// Values under the product key (machine root). A missing key or value, or any
// read failure, gives the empty text; writes return the status, which callers
// may ignore.
std::string ReadProductValue(const std::string& name);
long WriteProductValue(const std::string& name, const std::string& text);

// The current merchant account: `CurrentSerial`, and `CurrentCompany` while
// `CurrentSerial` is not empty.
std::string CurrentAccountNumber();
std::string CurrentAccountName();

// Both at once, from one read of the store.
struct MerchantAccount {
  std::string number;
  std::string name;
};
MerchantAccount CurrentAccount();

// The key path of the current merchant account, built anew on each call.
std::string AccountKeyPath();

// Values under the current merchant account's key.
std::string ReadAccountValue(const std::string& name);
long WriteAccountValue(const std::string& name, const std::string& text);

// Many values under the current merchant account's key at once (a dialog's
// save and load), with the semantics of WriteRegistryTexts and
// ReadRegistryTexts; the account number is read with the values, in the same
// open and transaction. Without a current account nothing is written (status
// kStatusInvalidParameter) and every value reads as the empty text.
long WriteAccountValues(const std::vector<StoreValue>& values);
std::vector<std::string> ReadAccountValues(const std::vector<std::string>& names);

// Values under the product key and under the current merchant account's
// key in one read, as one state of the store: the texts of
// `product_names`, then those of `account_names` (empty without an
// account), each missing one as the empty text.
std::vector<std::string> ReadProductAndAccountValues(const std::vector<std::string>& product_names,
                                                     const std::vector<std::string>& account_names);

}  // namespace quillcart
