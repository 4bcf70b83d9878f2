/*
 * Reads a rule from a genome, three values a line, the operand last because its type sets its
 * upper bound.
 */
#include "creature/Genome.h"
#include "creature/brain/SVRule.h"

void SVRule::ReadFromGenome(Genome& genome) {
    for (int line = 0; line < kLength; ++line) {
        const int opcode = genome.ReadByte(0, kMaxOpcode);
        const int operandType = genome.ReadByte(0, kMaxOperandType);
        const int operand = genome.ReadByte(0, MaxOperand(operandType));
        SetInstruction(line, opcode, operandType, operand);
    }
}
