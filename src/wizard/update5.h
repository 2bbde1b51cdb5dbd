#pragma once
// The installation wizard `frmUPDATE`: nine pages switched by program, the run's values as
// properties, and the log, status text and progress bar that every step reports through.
//
//   update5.cpp             the window, its pages and controls
//   update5_aspecto.*       the look: colours, fonts, the logo and each page's frame
//   update5_enlace.*        the text links and the start button area
//   update5_log.cpp         the log file, status text, progress bar and size helpers
//   update5_navegacion.cpp  the page switch, each page's handlers, the end pages
//   update5_apertura.cpp    the opening steps, the engine's creation, the closing
//   update5_componentes.cpp, update5_mysql.cpp, update5_provision.cpp, update5_windows.cpp,
//   update5_secuencia.cpp   the installation's steps (declared below, built apart)
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clases/wizard_form.h"
#include "host/secret.h"

class QButtonGroup;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QWidget;

namespace velmora {

namespace aspecto {
class Campos;
class Pagina;
}  // namespace aspecto

struct RunContext;
class update;
struct ftp_progreso;

// A file fetched from the download server, and whether it arrived.
struct descarga {
  std::string archivo;
  bool llego = false;
};

class frmUPDATE final : public QDialog, public wizard_form {
 public:
  // Load: builds the window and applies the working environment to its own set of open
  // tables. The opening steps run in Init.
  explicit frmUPDATE(RunContext& run, QWidget* parent = nullptr);
  frmUPDATE(const frmUPDATE&) = delete;
  frmUPDATE& operator=(const frmUPDATE&) = delete;
  // Destroy: gives the run back the set of open tables that was current before.
  ~frmUPDATE() override;

  // --- Properties ------------------------------------------------------------------------
  std::unique_ptr<velmora::update> oupdate;
  int setup_tipo = 0;
  int setup_tipo_nueva = 0;
  int setup_tipo_actualizacion = 0;
  int setup_tipo_transicion = 3;
  int setup_tipo_migracion = 0;
  bool es_equipo_central = false;
  std::string equipo_central_nombre;
  std::string equipo_central_user;
  std::string equipo_central_password;
  std::string carpeta_destino_backup;
  std::string mysql_path;
  std::string mysql_user;
  std::string mysql_pass;
  std::string mysql_base;
  std::string mysql_carpeta_destino_backup;
  std::string mysql_archivo_destino_backup;
  std::string mysql_nombre_servicio_instalacion_anterior;
  std::string mysql_nombre_servicio_instalacion_nueva;
  std::string mysql_path_nueva_instalacion;
  std::string mysql_new_user;
  host::Secret mysql_new_pass;
  std::string mysql_new_base;
  std::string unidad_sistema_operativo;
  std::string carpeta_principal_app_velmora;
  std::string carpeta_final_app_velmora;
  std::string carpeta_backup;
  std::string ftpuser;
  host::Secret ftppass;
  std::string ftphost;
  std::string carpeta_actual_datos;
  std::string setup_carpeta;
  std::string setup_carpetadbf;
  std::string setup_archivosql;
  std::string tiposistema;

  // `carpeta_actual_sistema` is reached through its hook, which stores the value unchanged.
  const std::string& carpeta_actual_sistema() const { return carpeta_actual_sistema_; }
  void carpeta_actual_sistema(std::string valor) { carpeta_actual_sistema_ = std::move(valor); }

  static constexpr std::string_view archivo_log = "log_transicion.txt";

  // --- Opening and closing (update5_apertura.cpp) ---------------------------------------
  // Init: the opening steps. False when the wizard refused to open (its message shown);
  // the caller then closes it without showing it.
  bool Init();

  // --- Log, status text and progress (update5_log.cpp) ----------------------------------
  void registrar_log(const std::string& cMensaje) override;
  void show_log_file();
  void mostrar_estado(const std::string& tcmensaje,
                      std::optional<int> tnPorcentajeCompletado = std::nullopt) override;
  void registrar_progreso(std::optional<int> tnPorcentajeCompletado);
  // Megabytes of every file under the folder; -1 when it does not exist.
  double getfoldersize(const std::string& tcFolderPath) const;
  // Bytes of every file in these folders and theirs.
  std::uintmax_t getsubfoldersize(const std::vector<std::string>& subcarpetas) const;
  // Megabytes free on the drive; -1 when it does not exist.
  double getfreespace(const std::string& tcDrive) const;

  // --- Pages and navigation (update5_navegacion.cpp) ------------------------------------
  void activar_tab(const std::string& cPageName);
  void reintentar();
  void abrir_aplicacion();
  void contactar_soporte();
  // The page shown, by name.
  std::string pagina_activa() const;

  // --- Installation steps, built apart -----------------------------------------------------
  // Component downloads and silent installs (update5_componentes.cpp).
  bool descargar_archivo(const std::string& archivo, const std::string& carpeta_destino);
  void actualizar_estado_descarga(const std::string& etiqueta, const ftp_progreso& progreso);
  void descomprimir_archivo(const std::string& archivo, const std::string& carpeta_destino,
                            bool mantener_estructura);
  void descargar_cliente_odbc(const std::string& servicio);
  bool instalar_cliente_odbc();
  void borrar_archivo_cliente_odbc();
  bool verificar_descargar_componentes(const std::string& p1 = {}, const std::string& p2 = {});
  bool registrar_ocx_dll(const std::string& archivo);
  bool vcredist_instalar_silent(const std::string& plataforma);
  void fuentes_descargar();
  void fuentes_descomprimir();
  void fuentes_instalar();
  bool verificar_soap();
  bool soap_descargar();
  void soap_descomprimir();
  void soap_instalar();
  void verificar_xitech();
  bool xitech_descargar();
  bool xitech_instalar_silent();

  // MySQL server set-up on the central machine (update5_mysql.cpp).
  void backup_sql();
  bool instalar_mysql(const std::string& servicio);
  bool sistema_operativo_64_bits();
  bool configurar_usuario_root_mysql();
  long conectar_a_mysql(const std::string& base, const std::string& usuario,
                        const std::string& clave);
  bool crear_base_datos_app();
  bool detener_servicio(const std::string& servicio);
  bool servicio_esta_corriendo(const std::string& servicio);
  bool borrar_servicio_windows(const std::string& servicio);
  bool otorgar_todos_los_permisos();
  void restaurar_backup_sql(bool habia_servidor);
  bool restaurar_backup_mysql(const std::string& archivo, const std::string& usuario,
                              const std::string& clave, const std::string& base,
                              const std::string& carpeta_programas);
  // True when the service is registered for this program folder's own server (an earlier
  // run's), which a new run uses again instead of registering it anew.
  bool servicio_propio(const std::string& servicio);
  // Waits, within the settings' limit, until the started service accepts connections; false,
  // with the reason logged, when it stopped or never answered.
  bool esperar_servidor_sql(const std::string& servicio);
  // True when the product's database holds tables: its data arrived.
  bool base_de_datos_cargada();
  // Refuses, with its message, a new service name equal to the previous server's.
  bool nombres_de_servicio_distintos();

  // Provisioning (update5_provision.cpp).
  void iniciar_indicadores_inicio();
  void crear_archivo_config();
  void carpeta_datos_crear();
  void carpeta_backup_crear();
  void crear_usuarios_sistema();
  void crear_entidades_predeterminadas();
  // Each fetches its files into the program folder and tells which arrived.
  std::vector<descarga> descargar_tipos_comprobantes();
  std::vector<descarga> descargar_parametros();
  void mysql_habilitar_en_velmora();
  void corregir_parametros();
  void borrar_archivos_post_instalacion();

  // Windows integration (update5_windows.cpp).
  bool es_usuario_admin();
  bool backup_carpeta(const std::string& origen, const std::string& destino);
  int runwait(const std::string& comando);
  void crear_carpeta_temporal();
  void habilitar_compartir_archivos();
  void carpeta_datos_compartir();
  void firewall_habilitar_mysql();
  void firewall_habilitar_velmora();
  void crear_acceso_directo_app(const std::string& carpeta, const std::string& ejecutable);
  bool registrar_app_en_windows(const std::string& carpeta, const std::string& ejecutable);

  // Installation sequence (update5_secuencia.cpp).
  void iniciar_instalacion();
  // True when the database server, its database, grants and data and the moved tables are in
  // place, as far as this kind of run asks for them.
  bool iniciar_instalacion_equipo_central();
  // True when every table of the earlier product reached the data folder.
  bool mover_archivos_a_nueva_carpeta_datos();

  // --- For the steps -----------------------------------------------------------------------
  RunContext& run() { return run_; }
  // True while the start button's run is going: the window neither closes nor starts it again.
  bool en_ejecucion() const { return en_ejecucion_; }
  // Marks the run as going for as long as it lives: while one lives no link acts, the start
  // button does nothing and the window does not close.
  class Ejecucion {
   public:
    explicit Ejecucion(frmUPDATE& form) : form_(form) { form_.en_ejecucion_ = true; }
    Ejecucion(const Ejecucion&) = delete;
    Ejecucion& operator=(const Ejecucion&) = delete;
    ~Ejecucion() { form_.en_ejecucion_ = false; }

   private:
    frmUPDATE& form_;
  };

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // update5.cpp: the pages, in the frame of update5_aspecto.*.
  void construir();
  aspecto::Pagina nueva_pagina(const char* nombre, const char* caption);
  QLineEdit* caja(aspecto::Campos& campos, const char* nombre, const char* etiqueta, bool carpeta);
  // A text link; an empty action makes a link that does nothing.
  QWidget* enlace(QWidget* padre, const char* nombre, const char* texto,
                  std::function<void()> accion);
  void enlace_cerrar(aspecto::Pagina& pagina);
  void enlace_atras(aspecto::Pagina& pagina, std::function<void()> accion);
  void construir_inicio();
  void construir_backup();
  void construir_backupsql();
  void construir_mysql();
  void construir_actualizar();
  void construir_restaurar();
  void construir_ok();
  void construir_error();
  void construir_estado();

  // update5_navegacion.cpp: the handlers.
  void inicio_cambio_tipo_equipo();
  void inicio_siguiente();
  void backup_siguiente();
  void backupsql_siguiente();
  void mysql_siguiente();
  void actualizar_atras();
  void restaurar_activada();
  void restaurar_restaurar();
  void restaurar_atras();
  void comenzar();
  void cerrar();
  void elegir_carpeta(QLineEdit* caja);
  void elegir_backup(QLineEdit* caja);
  void ir(const char* pagina);
  int tipo_equipo() const;
  void fijar_tipo_equipo(int opcion);
  QLineEdit* caja_de(const char* pagina, const char* nombre) const;
  QLabel* etiqueta_de(const char* pagina, const char* nombre) const;
  QWidget* pagina(const char* nombre) const;

  // update5_log.cpp.
  std::string ruta_log() const;
  bool agregar_lo_nuevo(const std::string& ruta);
  void mostrar_log(const std::string& contenido, const std::string& ruta);

  // update5_apertura.cpp.
  bool leer_setup();
  bool crear_motor();
  void fijar_valores_predeterminados();
  std::string carpeta_programa() const;

  RunContext& run_;
  int sesion_anterior_ = 1;
  int sesion_ = 1;
  std::string carpeta_actual_sistema_;
  bool en_ejecucion_ = false;

  QStackedWidget* paginas_ = nullptr;
  QButtonGroup* opt_tipo_equipo_ = nullptr;
  QWidget* cntdatos_central_ = nullptr;
  QLabel* lblmensaje_ = nullptr;
  QProgressBar* barra_progreso_ = nullptr;
  QPlainTextEdit* edit1_ = nullptr;
  // What Edit1 shows: the log file, how many of its bytes, and the last of them, by which a
  // later look tells the same file grown from another one.
  struct log_mostrado {
    std::string ruta;
    std::uintmax_t bytes = 0;
    std::string final;
  };
  log_mostrado log_mostrado_;
};

}  // namespace velmora
