/*
 * Gives out the words first, then the list's names, either from the open list or from the copy in
 * kept_. With a list, Restart must come before Next, since it opens the list and fills that copy.
 * After a failure Next gives no more names until Restart clears the code.
 */
#include "startup/batch_inputs.h"

#include "runtime/port_options.h"

namespace codewash {

BatchInputs::BatchInputs(Host& host, const std::vector<std::string>& words, const std::string& list,
                         bool null_separated)
    : words_(words),
      has_list_(!list.empty()),
      read_once_(has_list_ && (list == kStandardInput || host.WrittenAsItIs(list))),
      end_(null_separated ? '\0' : '\n'),
      list_(host, list, null_separated) {}

int BatchInputs::Restart() {
  word_ = 0;
  kept_at_ = 0;
  code_ = 0;
  if (!has_list_ || kept_whole_) return 0;
  code_ = list_.Open();
  if (code_ != 0 || !read_once_) return code_;
  kept_.clear();
  for (std::string_view name; list_.Next(&name);) (kept_ += name) += end_;
  code_ = list_.code();
  kept_whole_ = code_ == 0;
  return code_;
}

bool BatchInputs::NextKept(std::string_view* name) {
  if (kept_at_ == kept_.size()) return false;
  // Always found, as every kept name ends with end_: "a\nb\n" gives "a" from 0, "b" from 2, and
  // ends at 4.
  const std::size_t cut = kept_.find(end_, kept_at_);
  *name = std::string_view(kept_).substr(kept_at_, cut - kept_at_);
  kept_at_ = cut + 1;
  return true;
}

bool BatchInputs::Next(std::string_view* name) {
  if (word_ < words_.size()) {
    *name = words_[word_++];
    return true;
  }
  if (!has_list_ || code_ != 0) return false;
  if (read_once_) return NextKept(name);
  if (list_.Next(name)) return true;
  code_ = list_.code();
  return false;
}

}  // namespace codewash
