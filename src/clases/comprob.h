#pragma once
// The product's document-number class (class library `comprob`): it keeps, for each sales
// document type, the next number that a new document of that type takes.
namespace velmora {

struct RunContext;

class comprob {
 public:
  // `tnmodulo`: the sales module's number, which the product shows beside the numbers.
  comprob(RunContext& run, int tnmodulo) : modulo(tnmodulo), run_(run) {}

  int modulo;

  // Sets PROXIMO of every row of VENTAS_COMPROBANTES to one past the highest number (the
  // value of CODIGO) among the HEADVENTAS documents of that type (TALON), deleted ones included; 1
  // when it has none. Errors of the tables (host::Error) reach the caller.
  void recalcular_siguiente_codigo();

 private:
  RunContext& run_;
};

}  // namespace velmora
