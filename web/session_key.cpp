#include "web/session_key.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/path_utils.h"
#include "platform/descriptor_io.h"
#include "platform/file_content_cache.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/replacement_file.h"

namespace {

const char kKeyFileName[] = "session.key";
const char kSealPrefix[] = "v1:";
constexpr size_t kSealPrefixLength = sizeof kSealPrefix - 1;
constexpr int kBase64Variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

enum class KeyRead { kRead, kMissing, kFailed };

// A key as read from its file, wiped when the last holder lets it go.
struct KeptKey {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  KeptKey() = default;
  KeptKey(const KeptKey&) = delete;
  KeptKey& operator=(const KeptKey&) = delete;
  ~KeptKey() { sodium_memzero(bytes, sizeof bytes); }
};

// Keys read before, by path, while their file keeps its version: a request
// then asks the file system for one status instead of reading the file.
CFileContentCache<KeptKey>& KeptKeys() {
  static CFileContentCache<KeptKey> kept(16);
  return kept;
}

bool FindKeptKey(const std::string& path, unsigned char* key) {
  FileVersion version;
  if (!GetEntryVersion(path.c_str(), version)) return false;
  std::shared_ptr<const KeptKey> kept = KeptKeys().Find(path, version);
  if (!kept) return false;
  std::memcpy(key, kept->bytes, sizeof kept->bytes);
  return true;
}

// The key file must be a regular file of exactly the key's size.
KeyRead ReadKeyFile(const std::string& path, unsigned char* key) {
  if (FindKeptKey(path, key)) return KeyRead::kRead;
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.Get() < 0) return errno == ENOENT ? KeyRead::kMissing : KeyRead::kFailed;
  FileVersion version;
  if (!GetFileVersion(fd.Get(), version) || version.size != int64_t(crypto_secretbox_KEYBYTES)) {
    return KeyRead::kFailed;
  }
  auto read = std::make_shared<KeptKey>();
  if (fdio::ReadFull(fd.Get(), read->bytes, sizeof read->bytes) != ssize_t(sizeof read->bytes)) {
    return KeyRead::kFailed;
  }
  std::memcpy(key, read->bytes, sizeof read->bytes);
  KeptKeys().Store(path, version, std::move(read));
  return KeyRead::kRead;
}

// Writes a new key to a private temporary file and links it into place: the
// link, like O_EXCL, never replaces a key another process made first, and no
// reader ever sees a key half written. kExists when another key won.
enum class KeyCreate { kCreated, kExists, kFailed };

KeyCreate CreateKeyFile(const std::string& path) {
  CReplacementFile file;
  if (!file.OpenOnDisk(path, 0600)) return KeyCreate::kFailed;
  unsigned char key[crypto_secretbox_KEYBYTES];
  randombytes_buf(key, sizeof key);
  bool written = fdio::WriteAll(file.GetDescriptor(), key, sizeof key) && file.Sync();
  sodium_memzero(key, sizeof key);
  if (!written) return KeyCreate::kFailed;
  switch (file.CommitNew()) {
    case CReplacementFile::Placed::kPlaced:
      return KeyCreate::kCreated;
    case CReplacementFile::Placed::kExists:
      return KeyCreate::kExists;
    default:
      return KeyCreate::kFailed;
  }
}

}  // namespace

CSessionKey::CSessionKey() {
  std::memset(m_key, 0, sizeof m_key);
}

CSessionKey::~CSessionKey() {
  sodium_memzero(m_key, sizeof m_key);
}

bool CSessionKey::Load(const char* workingFolder) {
  m_bLoaded = false;
  if (sodium_init() < 0 || !workingFolder || !*workingFolder) return false;
  const CString named = JoinPath(workingFolder, kKeyFileName);
  // A key kept for the file as named is the one the letter-case search would
  // find first: it looks for no other spelling while that one exists.
  if (FindKeptKey(fsys::LiteralDiskPath(named), m_key)) {
    m_bLoaded = true;
    return true;
  }
  std::string path = fsys::ToDiskPath(named);
  // A second round reads the key that another process linked first.
  for (int round = 0; round < 2; ++round) {
    KeyRead read = ReadKeyFile(path, m_key);
    if (read == KeyRead::kRead) {
      m_bLoaded = true;
      return true;
    }
    if (read == KeyRead::kFailed || CreateKeyFile(path) == KeyCreate::kFailed) break;
  }
  sodium_memzero(m_key, sizeof m_key);
  return false;
}

CString CSessionKey::Seal(const CString& text) const {
  if (!m_bLoaded) return CString();
  size_t length = size_t(text.GetLength());
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + length);
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(text.c_str()), length, nonce, m_key);
  std::string base64(sodium_base64_encoded_len(box.size(), kBase64Variant), '\0');
  sodium_bin2base64(&base64[0], base64.size(), box.data(), box.size(), kBase64Variant);
  base64.resize(std::strlen(base64.c_str()));
  return CString(kSealPrefix + base64);
}

bool CSessionKey::Open(const char* sealed, CString& text) const {
  if (!m_bLoaded || !sealed || std::strncmp(sealed, kSealPrefix, kSealPrefixLength) != 0) {
    return false;
  }
  const char* base64 = sealed + kSealPrefixLength;
  size_t base64Length = std::strlen(base64);
  std::vector<unsigned char> box(base64Length * 3 / 4 + 1);
  size_t boxLength = 0;
  if (sodium_base642bin(box.data(), box.size(), base64, base64Length, nullptr, &boxLength, nullptr,
                        kBase64Variant) != 0 ||
      boxLength < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return false;
  }
  const unsigned char* nonce = box.data();
  size_t cipherLength = boxLength - crypto_secretbox_NONCEBYTES;
  std::vector<unsigned char> plain(cipherLength - crypto_secretbox_MACBYTES + 1, 0);
  if (crypto_secretbox_open_easy(plain.data(), nonce + crypto_secretbox_NONCEBYTES, cipherLength,
                                 nonce, m_key) != 0) {
    return false;
  }
  text = CString(reinterpret_cast<const char*>(plain.data()), int(plain.size() - 1));
  sodium_memzero(plain.data(), plain.size());
  return true;
}
