// The period summary of the report screen: the sales figures with their margins, salaries,
// expenses and collections, the payment forms, and the names of the six ranking cursors.
#include "clases/app.h"
#include "clases/app_negocio_clases.h"
#include "clases/app_negocio_ventas.h"

namespace velmora {
namespace {

// A property that is absent or null counts as zero, so the margins can be computed even from an
// incomplete sales result.
xbase::Decimal numero(const vacio& o, std::string_view nombre) {
  const xbase::Value* v = o.propiedad(nombre);
  return v && !v->is_null() ? v->as_decimal() : xbase::Decimal();
}

}  // namespace

// Takes the sales figures first and derives the margins from them: sales of 1000 with a cost of
// 600 give ubruta 400, and salaries of 100 plus expenses of 50 leave uneta 250. `tctipo` reaches
// only calcular_venta; salaries, expenses, collections and rankings depend on the dates alone.
vacio app::calcular_informe_venta_costo(const xbase::Date& tddesde, const xbase::Date& tdhasta,
                                        std::string_view tctipo) {
  reiniciar_error();
  // A start date of 15 March 2024 gives "20240315", hence "2024" and "03". calcular_salario
  // receives only this month, however long the period is.
  const std::string fecha = tddesde.dtos();
  const std::string anio = fecha.substr(0, 4);
  const std::string mes = fecha.substr(4, 2);

  const vacio venta = calcular_venta(tddesde, tdhasta, tctipo);
  const xbase::Decimal ubruta = numero(venta, "venta") - numero(venta, "costo");
  const xbase::Decimal salario = calcular_salario(anio, mes);
  const xbase::Decimal gasto = consultas(run_).obtener_total_gastos(
      tddesde, tdhasta, negocio::ajuste_texto(run_, "gastos_informe_rubros_excluidos"));
  const xbase::Decimal uneta = ubruta - (salario + gasto);
  const xbase::Decimal cobros = obtener_total_cobros(tddesde, tdhasta);

  vacio r;
  // A property missing from the sales result is left out of the summary rather than set to zero,
  // so readers of the result must allow for its absence.
  auto copiar = [&](const std::string& nombre) {
    if (const xbase::Value* v = venta.propiedad(nombre)) r.agregar_propiedad(nombre, *v);
  };
  copiar("venta");
  copiar("nro_ventas");
  copiar("costo");
  r.agregar_propiedad("ubruta", xbase::Value(ubruta));
  r.agregar_propiedad("salario", xbase::Value(salario));
  r.agregar_propiedad("gasto", xbase::Value(gasto));
  r.agregar_propiedad("uneta", xbase::Value(uneta));
  r.agregar_propiedad("cobros", xbase::Value(cobros));
  // Each payment form contributes up to four properties: its bare name and the same name with each
  // of the three endings.
  for (const negocio::forma_pago& forma : negocio::formas_pago) {
    const std::string raiz(forma.propiedad);
    for (const char* parte : {"", "_porcentaje", "_promedio", "_operaciones"}) copiar(raiz + parte);
  }
  copiar("xml_fpago");
  copiar("xml_vta_diaria");

  r.agregar_propiedad("xml_top5_productos", xbase::Value(obtener_top5_productos(tddesde, tdhasta)));
  r.agregar_propiedad("xml_top5_rubros", xbase::Value(obtener_top5_rubros(tddesde, tdhasta)));
  r.agregar_propiedad("xml_top5_clientes", xbase::Value(obtener_top5_clientes(tddesde, tdhasta)));
  r.agregar_propiedad("xml_top5_vendedores",
                      xbase::Value(obtener_top5_vendedores(tddesde, tdhasta)));
  r.agregar_propiedad("xml_top5_listas", xbase::Value(obtener_top5_listas(tddesde, tdhasta)));
  r.agregar_propiedad("xml_top5_gastos", xbase::Value(obtener_top5_gastos(tddesde, tdhasta)));
  return r;
}

}  // namespace velmora
