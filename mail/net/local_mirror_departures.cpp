// Messages that left the inbox (moved or removed) while their deletion on
// the server may not have taken effect: a POP server deletes only when the
// session ends with QUIT, so a process killed before it would find the
// message on the server again and take it in a second time. Each key is
// noted in the inbox folder before its message leaves; a listing deletes a
// noted message on the server instead of taking it in, and drops the note
// once the server no longer lists it or the inbox holds it again.
#include <fstream>
#include <string>

#include "base/path_utils.h"
#include "mail/net/local_mirror_server.h"
#include "platform/file_system.h"
#include "platform/replacement_file.h"

namespace {

const char kDepartures[] = "$_gone_$.dat";

}  // namespace

CString CLocalMirrorServer::DeparturesPath() const {
  return JoinPath(m_folders.current.GetPath(), kDepartures);
}

std::vector<CString> CLocalMirrorServer::LoadDepartures() const {
  std::vector<CString> keys;
  std::ifstream in(fsys::ToDiskPath(DeparturesPath()), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) keys.emplace_back(line.c_str());
  }
  return keys;
}

bool CLocalMirrorServer::SaveDepartures(const std::vector<CString>& keys) const {
  const CString path = DeparturesPath();
  if (keys.empty()) return !fsys::IsFile(path) || fsys::RemoveFile(path);
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kPrivate)) return false;
  for (const CString& key : keys) file.GetStream() << key.str() << "\r\n";
  return file.Commit();
}

bool CLocalMirrorServer::IsDeparted(const std::vector<CString>& departed, const CString& key) {
  for (const CString& gone : departed) {
    if (gone.Compare(key) == 0) return true;
  }
  return false;
}

bool CLocalMirrorServer::NoteDeparture(const CString& key) {
  if (!m_isInbox || key.IsEmpty()) return true;
  std::vector<CString> keys = LoadDepartures();
  if (IsDeparted(keys, key)) return true;
  keys.push_back(key);
  return SaveDepartures(keys);
}
