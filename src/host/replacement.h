#pragma once
// Replacing live files as one step: a restore, a roll-back, a move into the data folder, a
// structure change. The new files are staged beside their targets and checked by the caller;
// commit() then swaps the whole set in, keeping every original until the last file is in, so
// the targets end all old or all new:
//   1. stage(): new files go into "<base>.new\" under their targets' own names, so a staged
//      table opens there with its index and memo for checking;
//   2. prepare() (commit() does it when the caller has not): the staged files reach the disk,
//      each existing target gets a second name in "<base>.old\" and the journal
//      "<base>.journal" lists the set. Nothing that readers see has changed yet, so a caller
//      may prepare while it waits for its moment to swap;
//   3. commit(): each staged file is renamed over its target (a target to be removed goes),
//      and the journal is removed: that removal is the commit point. Once it is on the disk
//      the originals go;
//   4. on any failure the originals are put back; a run killed while swapping is undone by
//      recover() (no journal left: it was committed, and only the leftovers go), which also
//      clears what a killed run staged.
// Every target lies in the folder of `base`, so each move is a rename on one file system. A
// read-only target cannot be replaced, as on Windows.
// Test builds stop the process at "replace.journaled", "replace.swapping" (after each target
// swapped: "replace.swapping#2" stops after the second), "replace.swapped" and
// "replace.committed"; see fault.h.
#include <string>
#include <string_view>
#include <vector>

namespace host {

class FileSystem;

class FileReplacement {
 public:
  // `base`: the Windows path that names this replacement's journal and folders
  // ("C:\Velmora\data\~restauracion"). What an earlier run under the same base left is
  // recovered first.
  FileReplacement(const FileSystem& files, std::string base);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();  // removes what it staged unless committed; never throws

  // The Windows path where the new content of `target` is to be written.
  std::string stage(std::string_view target);
  // Stages a copy of `source` as the new `target`.
  void stage_copy(std::string_view source, std::string_view target);
  // `target` is to be gone after the swap (a table that no longer has a memo file).
  void stage_removal(std::string_view target);
  // The folder that holds the staged files (with a trailing backslash).
  std::string staging_folder() const;
  bool empty() const { return entries_.empty(); }

  // Readies the swap without changing any target: the staged files and the journal reach the
  // disk. Throws host::Error (a staged file missing, a read-only target) with every target as
  // it was. Staging more afterwards makes commit() prepare again.
  void prepare();
  // Swaps every staged file in, and clears what the swap leaves (finish()). Throws
  // host::Error naming the file that failed, with every target as it was before.
  void commit();
  // The same in two steps: swap_in() up to the commit point, where the new set is in; finish()
  // (also on destruction) once the commit is on the disk removes the originals and the staging
  // folder, or leaves them to the next recovery when the disk does not confirm it. Never
  // throws.
  void swap_in();
  void finish() noexcept;

  // Finishes or undoes a replacement that a kill cut off, and clears its staged files.
  static void recover(const FileSystem& files, std::string_view base);
  // Whether a replacement under `base` left anything to recover (a few file look-ups).
  static bool pending(const FileSystem& files, std::string_view base);

 private:
  struct Entry {
    std::string target;  // native
    bool removal = false;
  };
  // A target as the journal lists it, and how its original is kept.
  struct Swap {
    std::string name;
    bool removal = false;
    bool existed = false;
    bool linked = false;  // kept under its second name already; otherwise moved when swapping
  };

  const FileSystem& files_;
  std::string base_;
  std::vector<Entry> entries_;
  std::vector<Swap> swaps_;  // as prepared
  bool prepared_ = false;
  bool journaled_ = false;
  bool kept_ = false;  // this replacement made the folder of the originals
  bool committed_ = false;
  bool finished_ = false;
};

}  // namespace host
