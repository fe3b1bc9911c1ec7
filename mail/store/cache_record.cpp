/*
 * Writes and reads two record kinds: the entity tree of a cache file and the header summary tree
 * of a list file. Every reader takes the fields in exactly the order its writer puts them, and
 * recurses into parts the same way, so changing one side means changing the other. Entity reads
 * may leave attachment body lines in the file behind a CCacheLineSource, jumping over them when
 * their end is known. Summary reads pack their header pairs into one string shared by a whole
 * list.
 */
#include "mail/store/cache_record.h"

#include <iterator>
#include <string>

#include "mail/mime/mime_entity.h"
#include "mail/mime/packed_header.h"
#include "mail/store/cache_line_source.h"
#include "mail/store/cache_reader.h"
#include "mail/store/cache_writer.h"

namespace {

// The header fields a list keeps of each message, in their order in the file.
const char* const kSummaryFields[] = {
    "Content-Type", "Subject",    "From",       "Resent-From",       "Date",
    "Resent-Date",  "Message-Id", "X-Priority", "X-Msmail-Priority", "Status",
};

void WriteLines(const CLineList& lines, CCacheWriter& writer) {
  // The count comes first, which is the layout ReadLines and DeferLines read back.
  writer.WriteInt(lines.GetCount());
  for (std::string_view line : lines) writer.WriteCacheText(line);
}

bool ReadLines(CLineList& lines, CCacheReader& reader) {
  int32_t count;
  // ReadCount refuses a negative count; lines read before a failure stay in the list.
  if (!reader.ReadCount(count)) return false;
  std::string line;
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.ReadString(line)) return false;
    lines.Add(line);
  }
  return true;
}

// Where the lines are deferred from, and what is known of their ends.
struct DeferredLines {
  std::shared_ptr<CFile> file;
  const DeferredLineEnds* known = nullptr;
  DeferredLineEnds* learnt = nullptr;
};

bool PassOverLines(CCacheReader& reader, int32_t count, const DeferredLines& deferred) {
  CCacheInput& input = reader.GetInput();
  const int64_t offset = input.Tell();
  if (deferred.known) {
    // Ends are keyed by where the lines start: lines from 4096 to 900000, learnt once, let a later
    // read jump straight from 4096 to 900000.
    auto end = deferred.known->find(offset);
    if (end != deferred.known->end()) return input.SkipTo(end->second);
  }
  // With no known end, each string is read past in turn, so a cut file still fails here.
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.SkipString()) return false;
  }
  // Noted only after every string has been passed, so a failed pass leaves no end behind.
  if (deferred.learnt) (*deferred.learnt)[offset] = input.Tell();
  return true;
}

// An attachment's lines are needed once, to decode its file, and are most of
// a large message: they are only passed over here.
bool DeferLines(CLineList& lines, CCacheReader& reader, const DeferredLines& deferred) {
  int32_t count;
  if (!reader.ReadCount(count)) return false;
  // Taken after the count, where the first string starts, which is the place the line source seeks
  // back to.
  const int64_t offset = reader.GetInput().Tell();
  if (!PassOverLines(reader, count, deferred)) return false;
  const std::shared_ptr<CFile>& file = deferred.file;
  // With no lines there is no source, and the list stays empty.
  if (count > 0) {
    lines.SetSource(std::make_unique<CCacheLineSource>(file, offset, count, reader.IsScrambled()));
  }
  return true;
}

// Header fields as name and value pairs; the header then ends.
bool ReadHeaderFieldPairs(CMimeEntity& entity, CCacheReader& reader) {
  int32_t count;
  if (!reader.ReadCount(count)) return false;
  std::string name, value;
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.ReadString(name) || !reader.ReadString(value)) return false;
    entity.AddHeaderField(name, value);
  }
  entity.EndHeader();
  return true;
}

// The same pairs packed for the entity, which makes fields of them only when
// one is asked for: a list's rows mostly show what the row block holds.
bool ReadPackedHeaderFields(CMimeEntity& entity, CCacheReader& reader,
                            const std::shared_ptr<std::string>& packed) {
  int32_t count;
  if (!reader.ReadCount(count)) return false;
  // The shared string already holds earlier entities' pairs, so this entity's start is noted
  // before its count name and value pairs are appended.
  const size_t offset = packed->size();
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.ReadPackedString(*packed) || !reader.ReadPackedString(*packed)) return false;
  }
  entity.SetPackedHeader(packed, offset, count);
  return true;
}

// An entity record keeps no boundary: the Content-Type field sets it again.
bool ReadHeaderFields(CMimeEntity& entity, CCacheReader& reader) {
  if (!ReadHeaderFieldPairs(entity, reader)) return false;
  entity.ReadContentType();
  return true;
}

bool ReadRecordHead(CMimeEntity& entity, CCacheReader& reader) {
  CString key, path, url, attachment;
  // The head's fields come in the order WriteCacheRecord writes them.
  int32_t size, readState;
  if (!reader.ReadString(key) || !reader.ReadInt(size) || !reader.ReadInt(readState) ||
      !reader.ReadString(path) || !reader.ReadString(url) || !reader.ReadString(attachment)) {
    return false;
  }
  entity.SetKey(key);
  entity.SetSize(size);
  entity.SetReadState(readState);
  entity.RestoreCacheLocation(CFolderLocation(path, url));
  entity.SetAttachmentFileName(attachment);
  return true;
}

bool ReadBodyLines(CMimeEntity& entity, CCacheReader& reader, const DeferredLines& deferred) {
  // Deferred only when the caller gave the file and the entity names an attachment file; other
  // bodies are read into memory.
  if (deferred.file && !entity.GetAttachmentFileName().IsEmpty()) {
    return DeferLines(entity.GetBodyLines(), reader, deferred);
  }
  return ReadLines(entity.GetBodyLines(), reader);
}

bool ReadRecord(CMimeEntity& entity, CCacheReader& reader, bool withEpilogue,
                const DeferredLines& deferred) {
  if (!ReadRecordHead(entity, reader) || !ReadHeaderFields(entity, reader) ||
      !ReadBodyLines(entity, reader, deferred)) {
    return false;
  }
  int32_t parts;
  if (!reader.ReadCount(parts)) return false;
  for (int32_t i = 0; i < parts; ++i) {
    CMimeEntity* part = entity.NewPart();
    // A null part ends the read with failure, as a cut file does.
    if (!part || !ReadRecord(*part, reader, withEpilogue, deferred)) return false;
  }
  // Only version 257 stores an epilogue list after the parts.
  if (withEpilogue) return ReadLines(entity.GetEpilogueLines(), reader);
  CLineList& body = entity.GetBodyLines();
  // For version 256, a multipart body of three lines ending in an empty one keeps two lines and
  // gets one empty epilogue line; a body that is a single empty line stays as it is.
  if (entity.IsMultipart() && body.size() >= 2 && body[body.size() - 1].empty()) {
    body.RemoveLast();
    entity.GetEpilogueLines().Add("", 0);
  }
  return true;
}

}  // namespace

void WriteCacheRecord(const CMimeEntity& entity, CCacheWriter& writer) {
  writer.WriteCacheText(entity.GetKey().str());
  writer.WriteInt(entity.GetSize());
  writer.WriteInt(entity.GetReadState());
  writer.WriteCacheText(entity.GetCacheLocation().GetPath().str());
  writer.WriteCacheText(entity.GetCacheLocation().GetUrl().str());
  writer.WriteCacheText(entity.GetAttachmentFileName().str());
  writer.WriteInt(entity.GetHeaderCount());
  for (int i = 0; i < entity.GetHeaderCount(); ++i) {
    writer.WriteCacheText(entity.GetHeaderAt(i)->GetName());
    writer.WriteCacheText(entity.GetHeaderAt(i)->GetStoredValue());
  }
  WriteLines(entity.GetBodyLines(), writer);
  writer.WriteInt(entity.GetPartCount());
  for (int i = 0; i < entity.GetPartCount(); ++i) WriteCacheRecord(*entity.GetPart(i), writer);
  WriteLines(entity.GetEpilogueLines(), writer);
}

bool ReadCacheRecordV257(CMimeEntity& entity, CCacheReader& reader,
                         const std::shared_ptr<CFile>& file) {
  // Without end maps, attachment lines are passed over line by line on every read.
  return ReadRecord(entity, reader, true, DeferredLines{file});
}

bool ReadCacheRecordV257(CMimeEntity& entity, CCacheReader& reader,
                         const std::shared_ptr<CFile>& file, const DeferredLineEnds* known,
                         DeferredLineEnds* learnt) {
  return ReadRecord(entity, reader, true, DeferredLines{file, known, learnt});
}

bool ReadCacheRecordV256(CMimeEntity& entity, CCacheReader& reader) {
  // No file is given, so a version-256 body is always read into memory.
  return ReadRecord(entity, reader, false, DeferredLines{});
}

void WriteSummary(const CMimeEntity& entity, CCacheWriter& writer) {
  writer.WriteCacheText(entity.GetKey().str());
  writer.WriteInt(entity.GetSize());
  writer.WriteInt(entity.GetReadState());
  writer.WriteFlag(entity.IsMultipart());
  writer.WriteCacheText(entity.GetBoundary().str());
  // One slot per summary field name, so present never exceeds their count. Fields the entity lacks
  // are left out, and the written count says how many pairs follow.
  const CMailHeaderField* fields[std::size(kSummaryFields)];
  int present = 0;
  for (const char* name : kSummaryFields) {
    // FindHeader gives at most one field per name, so the order of kSummaryFields is the written
    // order.
    if (const CMailHeaderField* field = entity.FindHeader(name)) fields[present++] = field;
  }
  writer.WriteInt(present);
  for (int i = 0; i < present; ++i) {
    writer.WriteCacheText(fields[i]->GetName());
    writer.WriteCacheText(fields[i]->GetStoredValue());
  }
  writer.WriteInt(entity.GetPartCount());
  for (int i = 0; i < entity.GetPartCount(); ++i) WriteSummary(*entity.GetPart(i), writer);
}

bool ReadSummary(CMimeEntity& entity, CCacheReader& reader,
                 const std::shared_ptr<std::string>& packed) {
  CString key, boundary;
  int32_t size, readState;
  bool multipart;
  // The header pairs go packed into the shared string, not into fields of the entity.
  if (!reader.ReadString(key) || !reader.ReadInt(size) || !reader.ReadInt(readState) ||
      !reader.ReadFlag(multipart) || !reader.ReadString(boundary) ||
      !ReadPackedHeaderFields(entity, reader, packed)) {
    return false;
  }
  entity.SetKey(key);
  entity.SetSize(size);
  entity.SetReadState(readState);
  // The summary keeps the boundary: the Content-Type field is not parsed again.
  entity.SetMultipart(multipart, boundary);
  int32_t parts;
  if (!reader.ReadCount(parts)) return false;
  // Parts pack their pairs into the same shared string as their parent.
  for (int32_t i = 0; i < parts; ++i) {
    CMimeEntity* part = entity.NewPart();
    if (!part || !ReadSummary(*part, reader, packed)) return false;
  }
  return true;
}
