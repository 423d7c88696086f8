// Whole runs on the simulated machine: any file content, option words and a plan of injected
// faults. No run may crash, leave a handle open, or leave a work file that is not a prefix of
// what the same run without faults writes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/sim_host.h"

namespace codewash {
namespace {

constexpr const char* kWords[] = {"",        "RBLANK",  "UPCASE", "LOCASE",  "ENCRIPT",
                                  "DECRIPT", " RBLANK", "rblank", "UPCASE ", "JUNK"};
constexpr const char* kPortOptions[] = {"", "--lf", "--all-codes", "-j", "-j1"};
constexpr int kCodes[] = {70, 61, 57, 53, 5, 75, 71, 11};
constexpr SimHost::Op kOps[] = {
    SimHost::Op::kOpenRead, SimHost::Op::kOpenAppend, SimHost::Op::kRead, SimHost::Op::kWrite,
    SimHost::Op::kClose,    SimHost::Op::kDelete,     SimHost::Op::kAny};
constexpr const char* kNames[] = {"", "IN.PCB", "Strip.$$$", "\\BRAMBLE.ERR"};

struct Plan {
  std::vector<std::string> arguments;
  std::vector<SimHost::Fault> faults;
  std::uint32_t key_tick = 0;  // 0: no key
  int signal = 0;              // 0: none; else it comes after `signal_after` file operations
  std::size_t signal_after = 0;
  std::string content;
};

// Byte 0: the option words; byte 1: a port option, the number of faults and whether a key
// and a signal come; 5 bytes a fault, 1 the key's tick, 2 the signal; then the file's content.
Plan Decode(const std::uint8_t* data, std::size_t size) {
  Plan plan;
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  const std::uint8_t words = next();
  const std::uint8_t setup = next();
  std::string tail = "in.pcb";
  const char* second = kWords[(words & 15) % std::size(kWords)];
  const char* third = kWords[(words >> 4) % std::size(kWords)];
  if (*second != '\0' || *third != '\0') tail += std::string(";") + second;
  if (*third != '\0') tail += std::string(";") + third;
  const char* port = kPortOptions[(setup & 7) % std::size(kPortOptions)];
  if (*port != '\0') plan.arguments.emplace_back(port);
  plan.arguments.push_back(tail);
  const int fault_count = (setup >> 3) & 3;
  for (int i = 0; i < fault_count; ++i) {
    const std::uint8_t what = next();
    const std::uint8_t code = next();
    const std::uint8_t skip = next();
    const std::uint8_t times = next();
    const std::uint8_t bytes = next();
    SimHost::Fault fault;
    fault.op = kOps[(what & 7) % std::size(kOps)];
    fault.name = kNames[(what >> 3) % std::size(kNames)];
    fault.code = kCodes[code % std::size(kCodes)];
    fault.skip = skip;
    fault.times = 1 + times % 4;
    if ((what & 0x80) != 0) {
      fault.op = SimHost::Op::kWrite;
      fault.after_bytes = static_cast<std::size_t>(bytes) * 37;
    }
    plan.faults.push_back(fault);
  }
  if ((setup & 0x20) != 0) plan.key_tick = 1000 + next() * 3;
  if ((setup & 0x40) != 0) {
    constexpr int kSignals[] = {1, 2, 15};
    const std::uint8_t pick = next();
    plan.signal = kSignals[pick % 3];
    plan.signal_after = next();
  }
  plan.content.assign(reinterpret_cast<const char*>(data) + at, size - at);
  return plan;
}

struct Outcome {
  int exit_code;
  std::string work;
  int open_handles;
};

Outcome RunPlan(const Plan& plan, bool with_faults) {
  SimHost sim;
  sim.terminal = (plan.key_tick % 2) == 0;
  sim.AddFile("IN.PCB", plan.content);
  if (with_faults) {
    for (const SimHost::Fault& fault : plan.faults) sim.AddFault(fault);
    if (plan.key_tick != 0) sim.PressKeyAt(plan.key_tick);
    if (plan.signal != 0) sim.SignalAfterOperations(plan.signal_after, plan.signal);
  }
  const int exit_code = sim.RunArguments(plan.arguments);
  return {exit_code, sim.FileText("Strip.$$$"), sim.open_handles()};
}

[[noreturn]] void Crash(const char* what) {
  std::fprintf(stderr, "whole run: %s\n", what);
  std::abort();
}

}  // namespace
}  // namespace codewash

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace codewash;
  const Plan plan = Decode(data, size);
  const Outcome clean = RunPlan(plan, false);
  if (clean.open_handles != 0) Crash("a handle left open without faults");
  if (plan.faults.empty() && plan.key_tick == 0 && plan.signal == 0) return 0;
  const Outcome faulty = RunPlan(plan, true);
  if (faulty.open_handles != 0) Crash("a handle left open");
  if (plan.faults.empty() && plan.signal != 0 && faulty.exit_code != 128 + plan.signal &&
      faulty.exit_code != clean.exit_code) {
    Crash("a signal ended the run with neither its code nor the run's own");
  }
  if (faulty.work.size() > clean.work.size() ||
      clean.work.compare(0, faulty.work.size(), faulty.work) != 0) {
    Crash("the work file is not a prefix of the full result");
  }
  return 0;
}
