/*
 * Reads, upserts and deletes single rows of the table kv inside transactions of the shared
 * Database; a missing key reads as nullopt, not as empty text.
 */
#include "store/kv_store.hpp"

namespace pf::store {

std::optional<std::string> KvStore::get(const std::string& key) {
  std::optional<std::string> out;
  db_.read([&] {
    auto s = db_.prepare("SELECT value FROM kv WHERE key = ?1");
    s.bind(1, key);
    if (s.step()) out = s.text(0);
  });
  return out;
}

void KvStore::set(const std::string& key, const std::string& value) {
  db_.write([&] {
    auto s = db_.prepare("INSERT INTO kv (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.bind(1, key).bind(2, value);
    s.step();
  });
}

void KvStore::remove(const std::string& key) {
  db_.write([&] {
    auto s = db_.prepare("DELETE FROM kv WHERE key = ?1");
    s.bind(1, key);
    s.step();
  });
}

void KvStore::update(const std::string& key,
                     const std::function<std::optional<std::string>(const std::optional<std::string>&)>& fn) {
  db_.write([&] {
    // get and set open transactions of their own, which join this outer one, so the text handed to
    // fn is still current when its answer is written.
    auto next = fn(get(key));
    if (next) set(key, *next);
  });
}

} // namespace pf::store
