/*
 * Copies files one after another on a worker thread and reports through the job's CopyProgress.
 * CopyThread takes the file names from the list's keys or from the source folder, posts their
 * total and calls CopyOneFile for each, which repeats CopyAttempt as long as the user chooses to
 * retry. The job's stop flag links the worker with Cancel on other threads. The caller must size
 * job.buffer to at least kCopyChunk bytes beforehand, because each read fills it through a bare
 * pointer.
 */
#include "copy_worker.h"

#include "file_utils.h"
#include "messages.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/constants.h"

namespace orvando {

using namespace platform;
namespace ui = platform::ui;

namespace {

// Rounds up to whole granules: 0 stays 0, 1 becomes 512 and 513 becomes 1024.
std::uint64_t RoundedSize(std::uint64_t size) { return (size + kSizeGranule - 1) / kSizeGranule * kSizeGranule; }
std::intptr_t Blocks(std::uint64_t bytes) { return static_cast<std::intptr_t>((bytes + kCopyChunk - 1) / kCopyChunk); }

void Post(CopyJob& job, unsigned code, std::intptr_t value, std::string text = {}) {
  if (job.progress) job.progress->Report(code, value, std::move(text));
}

bool Stopped(const CopyJob& job) { return job.stop.load() != 0; }

// Removes what a broken copy left, without asking: the user already decided.
void RemovePartial(const std::string& path) {
  // The clean-up calls may change the thread's last error, so the failed copy's code is put back
  // afterwards.
  ErrorCode saved = GetLastError();
  SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFile(path);
  SetLastError(saved);
}

// A folder as the worker joins names to it: expanded, full, no trailing separator ("A:" for a root).
std::string FullFolder(std::string_view path) {
  std::string full = GetFullPath(ExpandPath(path));
  while (!full.empty() && IsPathSeparator(full.back())) full.pop_back();
  return full;
}

enum class Attempt { Complete, Stopped, Failed };

Attempt CopyAttempt(const std::string& from, const std::string& to, CopyJob& job) {
  File in = File::Open(from, FileAccess::Read, FileDisposition::OpenExisting);
  if (!in) return Attempt::Failed;
  File out = File::Open(to, FileAccess::Write, FileDisposition::CreateAlways, FILE_ATTRIBUTE_NORMAL);
  if (!out) return Attempt::Failed;
  Post(job, CP_FILEBLOCKS, Blocks(in.Size().value_or(0)));
  std::uint64_t written = 0;
  // Stays in force when the loop ends through its own condition, a raised stop flag; every break
  // sets another result first.
  Attempt result = Attempt::Stopped;
  while (!Stopped(job)) {
    std::size_t got = 0;
    if (!in.Read(Bytes(job.buffer.data(), kCopyChunk), got)) {
      result = Attempt::Failed;
      break;
    }
    if (got == 0) {
      result = Attempt::Complete;
      break;
    }
    std::size_t put = 0;
    if (!out.Write(ConstBytes(job.buffer.data(), got), put) || put == 0) {
      result = Attempt::Failed;
      break;
    }
    written += put;
    Post(job, CP_FILEPOS, Blocks(written));
    Post(job, CP_WRITTEN, static_cast<std::intptr_t>(put));
    // A short write is taken as a full disk and given that error code, as the write call itself
    // reported success.
    if (put < got) {
      SetLastError(ERROR_DISK_FULL);
      result = Attempt::Failed;
      break;
    }
  }
  if (result == Attempt::Complete && !out.Flush()) result = Attempt::Failed;
  in.Close();
  out.Close();
  std::uint32_t attributes = GetFileAttributes(from);
  if (result == Attempt::Complete && attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributes(to, attributes);
  return result;
}

}  // namespace

CopyJob::CopyJob(std::string_view source, std::string_view destination, const CIniFile* list)
    : source(FullFolder(source)), destination(FullFolder(destination)) {
  if (list) {
    // The pointer leads into this same object, so a copied CopyJob would point at the list of the
    // first one.
    m_OwnList.emplace(GetFullPath(list->File()), list->Section().c_str(), list->ShowErrors());
    this->list = &*m_OwnList;
  }
}

bool CopyJob::Cancel() {
  std::uint32_t expected = 0;
  // Whoever turns 0 into 1 first wins, this or the exchange at the end of CopyThread, so a true
  // result means that CP_DONE will report 0.
  return stop.compare_exchange_strong(expected, 1);
}

bool CopyOneFile(std::string_view source, std::string_view destination, CopyJob& job) {
  std::string from(source), to(destination);
  Post(job, CP_TEXT, 0, FormatStrings(LoadString(IDS_COPY_FROM_TO), {from, to}));
  for (;;) {
    // An existing destination is removed before each attempt; when that fails, the file is given
    // up without the retry question below.
    if (!DeleteFileOrFolder(to)) return false;
    Attempt attempt = CopyAttempt(from, to, job);
    if (attempt == Attempt::Complete) return true;
    RemovePartial(to);
    // After a cancel even a failed attempt ends without the retry question.
    if (attempt == Attempt::Stopped || Stopped(job)) return false;
    std::string text = FormatStrings(LoadString(IDS_CANT_COPY), {from, to});
    if (OvwMessageBox(text, ui::MB_RETRYCANCEL | ui::MB_ICONQUESTION) != ui::IDRETRY) return false;
  }
}

void CopyThread(CopyJob* job) {
  if (!job) return;
  job->error = 0;
  if (job->list) {
    std::vector<std::string> pairs;
    int n = job->list->GetSectionPairs(pairs);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(pairs[2 * static_cast<std::size_t>(i)]);
    std::uint64_t total = 0;
    for (const auto& key : keys) {
      FindData found;
      FindHandle h = FindHandle::First(job->source + "\\" + key, found);
      // A listed file that cannot be found adds nothing to the total; its failure comes up when
      // its turn to be copied comes.
      if (h.IsOpen()) total += RoundedSize(found.size);
    }
    Post(*job, CP_TOTAL, static_cast<std::intptr_t>(total));
    for (const auto& key : keys) {
      if (Stopped(*job)) break;
      std::string from = job->source + "\\" + key, to = job->destination + "\\" + key;
      bool ok = IsTargetInsideFolder(key) ? CopyOneFile(from, to, *job) : RefuseUnsafeTarget(from, to);
      if (!ok) {
        job->error = 1;
        break;
      }
    }
  } else {
    std::string pattern = job->source + "\\*.*";
    FindData entry;
    FindHandle first = FindHandle::First(pattern, entry);
    if (first.IsOpen()) {
      // The names are gathered first because CP_TOTAL has to go out before the first copy starts.
      std::vector<std::string> names;
      std::uint64_t total = 0;
      do {
        if (entry.name == "." || entry.name == ".." || (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        names.push_back(entry.name);
        total += RoundedSize(entry.size);
      } while (first.Next(entry));
      Post(*job, CP_TOTAL, static_cast<std::intptr_t>(total));
      for (const auto& name : names) {
        if (!CopyOneFile(job->source + "\\" + name, job->destination + "\\" + name, *job)) {
          job->error = 1;
          break;
        }
      }
    }
  }
  // The flag's value before the worker sets it decides: a Cancel that came at
  // any time before this point makes the copy fail.
  bool cancelled = job->stop.exchange(1) != 0;
  // A stop noticed between two listed files leaves error at 0, so the flag has to count as well.
  std::intptr_t result = (!cancelled && job->error == 0) ? 1 : 0;
  Post(*job, CP_DONE, result);
}

}  // namespace orvando
