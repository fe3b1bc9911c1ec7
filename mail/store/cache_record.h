// The records of the cache and list files: the whole entity tree of a message
// (cache files) and the header summary of a message (list files).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CFile;
class CMimeEntity;
class CCacheWriter;
class CCacheReader;

// Entity record: key, size, read state, cache location, attachment file name,
// header fields, body lines, parts (recursive) and epilogue lines.
void WriteCacheRecord(const CMimeEntity& entity, CCacheWriter& writer);
// The record of a version-257 file into a fresh entity; false when the file
// ends inside it or it nests deeper than an entity may. With the file the
// reader reads (from its start), an attachment's body lines are only passed
// over and stay in the file until first used.
bool ReadCacheRecordV257(CMimeEntity& entity, CCacheReader& reader,
                         const std::shared_ptr<CFile>& file = nullptr);

// Where the attachment lines of one version of a cache file end, by where
// they start: learnt when the lines are first passed over, so that a later
// read of the same version goes past them without reading them.
using DeferredLineEnds = std::map<int64_t, int64_t>;
// The same with the ends: those in `known` are jumped to, the others are
// passed over line by line and noted in `learnt` (either may be null).
bool ReadCacheRecordV257(CMimeEntity& entity, CCacheReader& reader,
                         const std::shared_ptr<CFile>& file, const DeferredLineEnds* known,
                         DeferredLineEnds* learnt);
// The version-256 record has no epilogue: the empty last body line of a
// multipart entity with at least two body lines becomes its epilogue.
bool ReadCacheRecordV256(CMimeEntity& entity, CCacheReader& reader);

// Summary record: key, size, read state, multipart flag, boundary, the
// summary header fields present and the parts' summaries. A summary read
// keeps its fields packed in packed (shared by the summaries of one list)
// until they are asked for.
void WriteSummary(const CMimeEntity& entity, CCacheWriter& writer);
bool ReadSummary(CMimeEntity& entity, CCacheReader& reader,
                 const std::shared_ptr<std::string>& packed);
