#include "strip/work_files.h"

#include "runtime/files.h"
#include "runtime/handler.h"
#include "runtime/run.h"

namespace codewash {

int WhyNotReadable(Run& run, std::string_view name) {
  name = name.substr(0, name.find('\0'));
  if (name.empty()) return kFileNotFound;
  // Only looked at: a pipe opened here would lose what its writer sends to this open.
  return run.host.CheckReadable(std::string(name));
}

bool FileExists(Run& run, std::string_view name) { return WhyNotReadable(run, name) == 0; }

void DeleteFileIfExists(Run& run, std::string_view name) {
  if (FileExists(run, name)) run.host.Delete(std::string(name));
}

bool ReadsStandardInput(const Run& run, std::string_view name) {
  return run.options.dash_reads_input && name == kStandardInput;
}

std::string ShownInputName(const Run& run, std::string_view name) {
  return ReadsStandardInput(run, name) ? "(stdin)" : std::string(name);
}

namespace {

int OpenInput(Run& run, const std::string& name) {
  if (!ReadsStandardInput(run, name)) return OpenForReading(run, name);
  FileHandle handle = -1;
  Retrying(run, [&] {
    const int code = run.host.OpenStandardInput(&handle);
    if (code == kBadFileNumber) run.failure.cause = "it is closed";
    return code;
  });
  return run.files.Add(handle);
}

}  // namespace

RunFiles OpenRunFiles(Run& run, const std::string& input) {
  RunFiles files;
  FailureState& failure = run.failure;
  const std::string about = failure.about;
  const std::string& work = run.options.output;
  failure.doing = "cannot open";
  if (work == kStandardOutput) {
    files.input = failure.input = OpenInput(run, input);
    failure.doing.clear();
    FileHandle handle = -1;
    Retrying(run, [&] { return run.host.OpenStandardOutput(&handle); });
    if (WritesUtf8(run.options.format)) run.host.TakeUtf8(handle);
    files.work = run.files.Add(handle);
    return files;
  }
  if (run.options.output_named) {
    // The input is only replaced at the commit, after it has been read to its end.
    files.input = failure.input = OpenInput(run, input);
    files.named = OpenOutputTarget(run, work);
    if (WritesUtf8(run.options.format)) {
      run.host.TakeUtf8(run.files.Get(files.named.file)->handle);
    }
    files.work = files.named.file;
    failure.doing.clear();
    return files;
  }
  bool same = false;
  if (!ReadsStandardInput(run, input) && run.host.SameFile(input, work, &same) == 0 && same) {
    Retrying(run, [&] { return run.host.MoveAside(work, &files.aside); });
  } else {
    DeleteFileIfExists(run, work);
  }
  files.input = failure.input = OpenInput(run, files.aside.empty() ? input : files.aside);
  failure.about = work;
  failure.doing = "cannot create";
  // Made anew even when the removal above failed, so a link planted under the work file's
  // name cannot send the output elsewhere.
  files.work = CreateForAppending(run, work);
  run.work_file_made = true;
  failure.about = about;
  failure.doing.clear();
  return files;
}

void CloseRunFiles(Run& run, const RunFiles& files) {
  CloseAllFiles(run);
  if (!files.aside.empty()) DeleteFileIfExists(run, files.aside);
}

void CommitRunFiles(Run& run) { CommitOutputTargets(run); }

}  // namespace codewash
