#pragma once
// One method body being assembled: instructions with symbolic labels and exception ranges.
// finish() lays the code out and derives max stack, scope depth and locals by following every
// path, so the numbers the verifier checks come from the code itself.

#include "abc_file.h"
#include "abc_opcodes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moviegen::abc {

struct Label {
    std::uint32_t id = 0;
};

class CodeBuilder {
public:
    explicit CodeBuilder(const AbcFile& file) : file_(file) {}

    Label new_label();
    bool bind(Label l); // false when already bound
    // Source line attached to the following instructions, for error messages.
    void set_line(int line) { line_ = line; }

    void emit(const OpInfo& op, std::int64_t a = 0, std::int64_t b = 0);
    void emit_branch(const OpInfo& op, Label target);
    void emit_switch(Label default_target, const std::vector<Label>& cases);
    void add_try(Label from, Label to, Label target, std::uint32_t exc_type = 0);

    // init_scope_depth: scopes the method inherits. Fills code, exceptions and maxima of body.
    bool finish(std::uint32_t param_count, std::uint32_t init_scope_depth, MethodBody& body, std::string& error);

private:
    struct Insn {
        const OpInfo* op;
        std::int64_t a, b;
        std::vector<std::uint32_t> labels;
        int line;
    };
    struct Try {
        Label from, to, target;
        std::uint32_t exc_type;
    };

    bool finish_laid_out(std::size_t n, std::uint32_t param_count, std::uint32_t init_scope_depth, MethodBody& body,
                         std::string& error);
    std::size_t size_of(const Insn& insn) const;
    bool stack_effect(const Insn& insn, int& pops, int& pushes, std::string& error) const;

    const AbcFile& file_;
    std::vector<Insn> code_;
    std::vector<std::int64_t> label_pos_; // instruction index, -1 unbound
    std::vector<Try> tries_;
    int line_ = 0;
};

} // namespace moviegen::abc
