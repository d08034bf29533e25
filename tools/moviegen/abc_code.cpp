/*
 * Collects one method's instructions for the ActionScript virtual machine and turns them into a
 * finished body: code bytes, exception ranges and stack limits. Callers take labels, emit
 * instructions that name them and bind each label where it belongs, in whatever order suits them,
 * since targets are resolved only at the end. The finishing step puts label instructions at loop
 * heads, lays out byte offsets, encodes, then walks the control flow to prove that stack and scope
 * heights agree. The body is written only once every check has passed, so a failure leaves it as
 * it was and puts the reason in the error text.
 */
#include "abc_code.h"

#include <algorithm>
#include <deque>

namespace moviegen::abc {

namespace {

// Each byte carries seven bits of the value, so 127 takes one byte, 128 takes two and 16384 takes
// three.
std::size_t u30_size(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// A line of zero or less counts as unknown and adds nothing to the message.
std::string at_line(int line) { return line > 0 ? " (line " + std::to_string(line) + ")" : std::string(); }

} // namespace

// Ids start at 1 and the position sits at id - 1. The -1 marks a label not placed yet, which
// finish refuses even if no branch uses that label.
Label CodeBuilder::new_label() {
    label_pos_.push_back(-1);
    return Label{static_cast<std::uint32_t>(label_pos_.size())};
}

// The position is an index into the instruction list, not a byte offset. A second bind of the same
// label returns false and keeps the first place.
bool CodeBuilder::bind(Label l) {
    auto& pos = label_pos_.at(l.id - 1);
    if (pos >= 0)
        return false;
    pos = static_cast<std::int64_t>(code_.size());
    return true;
}

// Only the address of the op is kept, so the OpInfo must stay alive until finishing is done.
void CodeBuilder::emit(const OpInfo& op, std::int64_t a, std::int64_t b) { code_.push_back({&op, a, b, {}, line_}); }

void CodeBuilder::emit_branch(const OpInfo& op, Label target) { code_.push_back({&op, 0, 0, {target.id}, line_}); }

// The default target goes first in the labels and the cases follow in order; sizing and encoding
// both rely on that layout.
void CodeBuilder::emit_switch(Label default_target, const std::vector<Label>& cases) {
    Insn insn{find_op("lookupswitch"), 0, 0, {default_target.id}, line_};
    for (auto c : cases)
        insn.labels.push_back(c.id);
    code_.push_back(std::move(insn));
}

void CodeBuilder::add_try(Label from, Label to, Label target, std::uint32_t exc_type) {
    tries_.push_back({from, to, target, exc_type});
}

// Must agree byte for byte with what finish_laid_out writes, because every branch offset is
// computed from these sizes. A switch with three cases holds four labels: 1 opcode byte, 3 for the
// default, 1 for the count (cases minus one, here 2) and 9 for the cases, 14 in all.
std::size_t CodeBuilder::size_of(const Insn& insn) const {
    switch (insn.op->operands) {
    case Operands::none: return 1;
    case Operands::byte:
    case Operands::scope_index: return 2;
    case Operands::branch: return 4;
    case Operands::switch_: return 1 + 3 + u30_size(insn.labels.size() - 2) + 3 * (insn.labels.size() - 1);
    case Operands::reg_reg: return 1 + u30_size(insn.a) + u30_size(insn.b);
    case Operands::name_argc: return 1 + u30_size(insn.a) + u30_size(insn.b);
    default: return 1 + u30_size(static_cast<std::uint64_t>(insn.a));
    }
}

// Starts from the op's fixed counts and adds what depends on the operands: call arguments, and the
// parts of a name that are taken from the stack at run time.
bool CodeBuilder::stack_effect(const Insn& insn, int& pops, int& pushes, std::string& error) const {
    const OpInfo& op = *insn.op;
    pops = op.pops;
    pushes = op.pushes;
    auto argc = static_cast<int>(insn.b);
    switch (op.operands) {
    case Operands::name:
        if (!file_.valid_multiname(static_cast<std::uint32_t>(insn.a))) {
            error = std::string(op.name) + ": bad name" + at_line(insn.line);
            return false;
        }
        // These ops (getlex, coerce, astype, istype) cannot take name parts from the stack, so
        // such a name is refused here.
        if (file_.runtime_parts(static_cast<std::uint32_t>(insn.a)) != 0 &&
            (op.code == 0x60 /* getlex */ || op.code == 0x80 || op.code == 0x86 || op.code == 0xB2)) {
            error = std::string(op.name) + " needs a name known at build time" + at_line(insn.line);
            return false;
        }
        pops += static_cast<int>(file_.runtime_parts(static_cast<std::uint32_t>(insn.a)));
        break;
    case Operands::name_argc:
        if (!file_.valid_multiname(static_cast<std::uint32_t>(insn.a))) {
            error = std::string(op.name) + ": bad name" + at_line(insn.line);
            return false;
        }
        pops += argc + static_cast<int>(file_.runtime_parts(static_cast<std::uint32_t>(insn.a)));
        break;
    case Operands::argc:
        argc = static_cast<int>(insn.a);
        // Each pair is two stack values, so a count of 3 pops 6.
        if (op.code == 0x55) // newobject: name/value pairs
            pops += 2 * argc;
        else
            pops += argc;
        break;
    default: break;
    }
    return true;
}

bool CodeBuilder::finish(std::uint32_t param_count, std::uint32_t init_scope_depth, MethodBody& body,
                         std::string& error) {
    const std::size_t n = code_.size();
    // This has to come first: the steps below use the positions as indexes, and -1 would reach
    // outside the lists.
    for (std::size_t i = 0; i < label_pos_.size(); ++i) {
        if (label_pos_[i] < 0) {
            error = "a label is used but never placed";
            return false;
        }
    }
    if (n == 0) {
        error = "empty method body";
        return false;
    }

    // The verifier accepts a backward branch only onto a label instruction: put one at every
    // loop head, shifting the labels that point past it.
    {
        std::vector<bool> loop_head(n + 1, false);
        for (std::size_t i = 0; i < n; ++i)
            for (auto l : code_[i].labels)
                if (static_cast<std::size_t>(label_pos_[l - 1]) <= i && code_[label_pos_[l - 1]].op->code != 0x09)
                    loop_head[static_cast<std::size_t>(label_pos_[l - 1])] = true;
        std::vector<std::size_t> moved(n + 1, 0);
        std::vector<Insn> code;
        for (std::size_t i = 0; i <= n; ++i) {
            // Taken before the label instruction is inserted, so branches land on it and not
            // behind it. With a loop head at 2, position 2 stays 2 and position 3 becomes 4. The
            // extra entry at n serves labels bound after the last instruction.
            moved[i] = code.size();
            if (i == n)
                break;
            if (loop_head[i])
                code.push_back({find_op("label"), 0, 0, {}, code_[i].line});
            code.push_back(std::move(code_[i]));
        }
        for (auto& pos : label_pos_)
            pos = static_cast<std::int64_t>(moved[static_cast<std::size_t>(pos)]);
        code_ = std::move(code);
    }
    const std::size_t n2 = code_.size();
    return finish_laid_out(n2, param_count, init_scope_depth, body, error);
}

bool CodeBuilder::finish_laid_out(std::size_t n, std::uint32_t param_count, std::uint32_t init_scope_depth,
                                  MethodBody& body, std::string& error) {
    // Layout.
    std::vector<std::size_t> offset(n + 1, 0);
    // The last entry is the total code size, which gives a try range ending after the final
    // instruction a valid offset.
    for (std::size_t i = 0; i < n; ++i)
        offset[i + 1] = offset[i] + size_of(code_[i]);
    auto label_offset = [&](std::uint32_t id) { return offset[static_cast<std::size_t>(label_pos_[id - 1])]; };
    auto label_index = [&](std::uint32_t id) { return static_cast<std::size_t>(label_pos_[id - 1]); };

    // Encode.
    ByteWriter w;
    // Register 0 holds `this` and the parameters follow it, so the highest register in use is at
    // least the parameter count.
    std::uint32_t max_reg = param_count;
    for (std::size_t i = 0; i < n; ++i) {
        const Insn& insn = code_[i];
        w.u8(insn.op->code);
        switch (insn.op->operands) {
        case Operands::none: break;
        case Operands::byte: w.s8(insn.a); break;
        case Operands::scope_index: w.u8(insn.a); break;
        case Operands::branch:
            // Measured from the end of the branch: a 4-byte branch at offset 10 to a target at 20
            // stores 6.
            w.s24(static_cast<std::int64_t>(label_offset(insn.labels[0])) - std::int64_t(offset[i + 1]));
            break;
        case Operands::switch_:
            // Switch offsets count from the start of the instruction.
            w.s24(std::int64_t(label_offset(insn.labels[0])) - std::int64_t(offset[i]));
            w.u30(static_cast<std::int64_t>(insn.labels.size()) - 2);
            for (std::size_t k = 1; k < insn.labels.size(); ++k)
                w.s24(std::int64_t(label_offset(insn.labels[k])) - std::int64_t(offset[i]));
            break;
        case Operands::reg_reg:
            w.u30(insn.a);
            w.u30(insn.b);
            max_reg = std::max({max_reg, std::uint32_t(insn.a), std::uint32_t(insn.b)});
            break;
        case Operands::name_argc:
            w.u30(insn.a);
            w.u30(insn.b);
            break;
        case Operands::reg:
            max_reg = std::max(max_reg, std::uint32_t(insn.a));
            w.u30(insn.a);
            break;
        default: w.u30(insn.a); break;
        }
        // The short getlocal and setlocal forms carry the register in the opcode itself: 0xD6
        // gives 6 & 3, register 2.
        if (insn.op->code >= 0xD0 && insn.op->code <= 0xD7)
            max_reg = std::max<std::uint32_t>(max_reg, (insn.op->code - 0xD0) & 3);
    }

    // Follow every path: entry with nothing on the stacks, handlers with the exception alone.
    struct State {
        int stack = -1, scope = -1;
    };
    std::vector<State> in(n);
    std::deque<std::size_t> work;
    int max_stack = 0, max_scope = 0;
    // The first arrival records the heights and queues the instruction; later ones only have to
    // match them. Each instruction is therefore queued at most once, and loops end the walk by
    // themselves.
    auto reach = [&](std::size_t at, int stack, int scope, int from_line) -> bool {
        if (at >= n) {
            error = "execution runs past the end of the method" + at_line(from_line);
            return false;
        }
        if (in[at].stack < 0) {
            in[at] = {stack, scope};
            work.push_back(at);
            return true;
        }
        if (in[at].stack != stack || in[at].scope != scope) {
            error = "stack or scope heights differ where paths join" + at_line(code_[at].line) + ": " +
                    std::to_string(in[at].stack) + "/" + std::to_string(in[at].scope) + " and " + std::to_string(stack) +
                    "/" + std::to_string(scope);
            return false;
        }
        return true;
    };
    if (!reach(0, 0, 0, 0))
        return false;
    for (const auto& t : tries_) {
        if (label_index(t.from.id) >= label_index(t.to.id)) {
            error = "empty or reversed try range";
            return false;
        }
        // Handlers are seeded as entry points of their own, since no branch leads to them.
        if (!reach(label_index(t.target.id), 1, 0, 0))
            return false;
        max_stack = std::max(max_stack, 1);
    }
    while (!work.empty()) {
        std::size_t i = work.front();
        work.pop_front();
        const Insn& insn = code_[i];
        int pops = 0, pushes = 0;
        if (!stack_effect(insn, pops, pushes, error))
            return false;
        int stack = in[i].stack;
        if (stack < pops) {
            error = std::string(insn.op->name) + " takes more values than the stack holds" + at_line(insn.line);
            return false;
        }
        stack = stack - pops + pushes;
        // Scope heights are counted from zero within this body; init_scope_depth is added only to
        // the final maximum.
        int scope = in[i].scope + insn.op->scope;
        if (scope < 0) {
            error = "popscope with an empty scope stack" + at_line(insn.line);
            return false;
        }
        max_stack = std::max(max_stack, stack);
        max_scope = std::max(max_scope, scope);
        switch (insn.op->flow) {
        case Flow::next:
            if (!reach(i + 1, stack, scope, insn.line))
                return false;
            break;
        case Flow::branch:
            if (!reach(label_index(insn.labels[0]), stack, scope, insn.line) || !reach(i + 1, stack, scope, insn.line))
                return false;
            break;
        case Flow::jump:
            if (!reach(label_index(insn.labels[0]), stack, scope, insn.line))
                return false;
            break;
        case Flow::switch_:
            for (auto l : insn.labels)
                if (!reach(label_index(l), stack, scope, insn.line))
                    return false;
            break;
        case Flow::end: break;
        }
    }

    // Dead code is an error, even after a return or a jump, because no heights are known for it.
    for (std::size_t i = 0; i < n; ++i) {
        if (in[i].stack < 0) {
            error = std::string("unreachable ") + std::string(code_[i].op->name) + at_line(code_[i].line);
            return false;
        }
    }

    // The writer keeps its fault while encoding goes on, so flow errors are reported ahead of a
    // bad operand.
    if (!w.fault().empty()) {
        error = "an operand out of its range: " + w.fault();
        return false;
    }
    body.code = w.data();
    body.exceptions.clear();
    for (const auto& t : tries_)
        body.exceptions.push_back({static_cast<std::uint32_t>(label_offset(t.from.id)),
                                   static_cast<std::uint32_t>(label_offset(t.to.id)),
                                   static_cast<std::uint32_t>(label_offset(t.target.id)), t.exc_type, 0});
    body.max_stack = static_cast<std::uint32_t>(max_stack);
    // Registers count from 0, so a method with two parameters and no other locals needs 3.
    body.local_count = max_reg + 1;
    body.init_scope_depth = init_scope_depth;
    body.max_scope_depth = init_scope_depth + static_cast<std::uint32_t>(max_scope);
    return true;
}

} // namespace moviegen::abc
