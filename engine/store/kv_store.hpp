#pragma once
// The key-value store of the application (keys beginning with "pf": the snapshot "pf10" and its
// neighbours), one row per key in the table kv of the user's database.
#include <functional>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace pf::store {

class KvStore {
public:
  explicit KvStore(Database& db) : db_(db) {}

  std::optional<std::string> get(const std::string& key);
  // Throws StoreError when the write is refused (disk full, read-only file, locked past the timeout).
  void set(const std::string& key, const std::string& value);
  void remove(const std::string& key);

  // Reads the current text of key and writes what fn returns, in one write transaction, so that another
  // running copy cannot write between the read and the write. fn returning nullopt writes nothing.
  void update(const std::string& key,
              const std::function<std::optional<std::string>(const std::optional<std::string>&)>& fn);

  Database& database() { return db_; }

private:
  Database& db_;
};

} // namespace pf::store
