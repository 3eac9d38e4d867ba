#pragma once
// A result's figure record: one value of a family's own record type, which names its figure kind
// (`static constexpr std::string_view KIND`). The kind is taken from the type, so a record and its kind
// never disagree, and the renderer registered for the kind receives the record with its own type.
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace pf {

template <class T>
concept FigureRecord = requires {
  { T::KIND } -> std::convertible_to<std::string_view>;
};

class FigureData {
public:
  FigureData() = default;
  template <FigureRecord Record>
  FigureData(Record record) // NOLINT(google-explicit-constructor): a record is its figure data
      : kind_(Record::KIND), type_(&typeid(Record)),
        record_(std::make_shared<const Record>(std::move(record))) {}

  bool empty() const { return !record_; }
  // The figure kind ("teePiece"); empty when there is no figure.
  std::string_view kind() const { return kind_; }
  // The record when it is a `Record`, else nullptr.
  template <FigureRecord Record> const Record* as() const {
    return record_ && *type_ == typeid(Record) ? static_cast<const Record*>(record_.get()) : nullptr;
  }

private:
  std::string_view kind_;
  const std::type_info* type_ = nullptr;
  std::shared_ptr<const void> record_; // immutable, so copies of a result share it
};

} // namespace pf
